#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "bridge/ArgumentReaders.h"
#include "bridge/EUExBase.h"

namespace tessera {

class PFMusicPlayer;
class PooledSound;

// The script object uexAudio: one sound file played in the background by the player the
// whole process shares, and short sounds loaded once and played by number (the sound pool).
class EUExAudio : public EUExBase {
  public:
    explicit EUExAudio(PageChannel& page);
    ~EUExAudio() override;
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::Audio};

    void open(const Filled<std::string>& path);
    void play();
    void pause();
    void replay();
    void stop();
    void volumeUp();
    void volumeDown();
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
    std::map<uint32_t, std::unique_ptr<PooledSound>> sounds_;
};

}  // namespace tessera
