#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/ArgumentReaders.h"
#include "bridge/EUExBase.h"

namespace tessera {

class AudioScreen;
class DialogHandle;
class PFMusicPlayer;
class PooledSound;

// The script object uexAudio: one sound file played in the background by the player the
// whole process shares, short sounds loaded once and played by number (the sound pool), a
// list player over several files, and a recorder screen whose recording is handed to the
// page by path. A second openPlayer or record while one of its screens is shown closes
// that screen with no answer first.
class EUExAudio : public EUExBase {
  public:
    explicit EUExAudio(PageChannel& page);
    ~EUExAudio() override;
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::Audio, Service::Dialogs};

    void open(const Filled<std::string>& path);
    void play();
    void pause();
    void replay();
    void stop();
    void volumeUp();
    void volumeDown();
    void openPlayer(const std::optional<std::vector<std::string>>& paths);
    void record();
    void openSoundPool(const Filled<std::string>& path);
    void playFromSoundPool(int soundId);
    void stopFromSoundPool(int soundId);

    // Drops this page's hold on the shared player (stopping it when this page opened it
    // last) and its pooled sounds.
    void clean() override;

    // The answers of the player.
    void sendFault(int code);
    void sendPlayFinished();

    // Set by the first open; the shared player itself may hold another page's sound.
    std::unique_ptr<PFMusicPlayer> pfPlayer;
    // The id of the sound last loaded into the pool; 0 before the first.
    uint32_t soundFileObject = 0;

  private:
    void closeScreens();

    std::unique_ptr<AudioScreen> playerScreen_;
    std::unique_ptr<AudioScreen> recorderScreen_;
    std::unique_ptr<DialogHandle> alert_;
    std::map<uint32_t, std::unique_ptr<PooledSound>> sounds_;
};

}  // namespace tessera
