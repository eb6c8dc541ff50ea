/*
 * Registers the uexAudio script names under the fixed indexes 0 to 11, with kNotBuiltYet in place
 * of a handler; building a method means replacing that entry while its name and index stay.
 */
#include "plugins/device/EUExAudio.h"

namespace tessera {

EUExAudio::EUExAudio(PageChannel& page) : EUExBase(page) {
    mType = 0;
    declareMethods<EUExAudio>({
        {"open", 0, kNotBuiltYet},
        {"play", 1, kNotBuiltYet},
        {"pause", 2, kNotBuiltYet},
        {"replay", 3, kNotBuiltYet},
        {"stop", 4, kNotBuiltYet},
        {"volumeUp", 5, kNotBuiltYet},
        {"volumeDown", 6, kNotBuiltYet},
        {"openPlayer", 7, kNotBuiltYet},
        {"record", 8, kNotBuiltYet},
        {"openSoundPool", 9, kNotBuiltYet},
        {"playFromSoundPool", 10, kNotBuiltYet},
        {"stopFromSoundPool", 11, kNotBuiltYet},
    });
}

}  // namespace tessera
