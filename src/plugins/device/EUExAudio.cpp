#include "plugins/device/EUExAudio.h"

namespace tessera {

EUExAudio::EUExAudio(PageChannel& page) : EUExBase(page) {
    mType = 0;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        // A missing path is reported as 1010101.
        {"open", kOpen, 0},
        {"play", kPlay, 0},
        {"pause", kPause, 0},
        {"replay", kReplay, 0},
        {"stop", kStop, 0},
        {"volumeUp", kVolumeUp, 0},
        {"volumeDown", kVolumeDown, 0},
        // A missing list is an empty one, reported as 1010701.
        {"openPlayer", kOpenPlayer, 0},
        {"record", kRecord, 0},
        // A missing path is reported as 1011001.
        {"openSoundPool", kOpenSoundPool, 0},
        {"playFromSoundPool", kPlayFromSoundPool, 1},
        {"stopFromSoundPool", kStopFromSoundPool, 1},
    });
}

void EUExAudio::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kOpen:
            break;
        case kPlay:
            break;
        case kPause:
            break;
        case kReplay:
            break;
        case kStop:
            break;
        case kVolumeUp:
            break;
        case kVolumeDown:
            break;
        case kOpenPlayer:
            break;
        case kRecord:
            break;
        case kOpenSoundPool:
            break;
        case kPlayFromSoundPool:
            break;
        case kStopFromSoundPool:
            break;
    }
}

}  // namespace tessera
