#pragma once

#include <string>

namespace tessera {

class EUExAudio;

// One page's handle on the background player the whole process shares: opening a file
// in any page replaces the sound of every other, and the end of a sound is told only to
// the page that opened it, while that page lives.
class PFMusicPlayer {
  public:
    explicit PFMusicPlayer(EUExAudio& euex);  // initWithEuex:
    ~PFMusicPlayer();
    PFMusicPlayer(const PFMusicPlayer&) = delete;
    PFMusicPlayer& operator=(const PFMusicPlayer&) = delete;

    // Stops and drops the shared sound and prepares the file at volume 0.5, paused at
    // its start. A file that cannot be prepared still counts as opened: play answers.
    void openWithPath(const std::string& file);

    // Starts the shared sound; 1010203 when nothing plays afterwards (no sound, or one
    // that could not be prepared). While the preparation is pending, the answer waits
    // for it.
    void playAudio();
    void pauseAudio();
    void replayAudio();
    void stopAudio();
    void volumeUpAudio();
    void volumeDownAudio();

    // The shared volume, as it is held.
    static float volume();
    // When this page opened the shared sound last, stops and drops it.
    void release();

    // The volume steps: 0.1 added (taken) in double precision from the single-precision
    // value, kept when the result stays within 0 to 1, rounded back to single precision.
    static float steppedUp(float volume);
    static float steppedDown(float volume);

  private:
    EUExAudio& euexObj;
};

}  // namespace tessera
