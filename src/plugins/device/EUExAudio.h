#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexAudio: a background player for one sound file, short sounds loaded once
// and played by number, a full-screen player over a list of files, and a recorder screen that
// hands the path of its recording to the page.
class EUExAudio : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kOpen = 0,
        kPlay = 1,
        kPause = 2,
        kReplay = 3,
        kStop = 4,
        kVolumeUp = 5,
        kVolumeDown = 6,
        kOpenPlayer = 7,
        kRecord = 8,
        kOpenSoundPool = 9,
        kPlayFromSoundPool = 10,
        kStopFromSoundPool = 11,
    };

    explicit EUExAudio(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
