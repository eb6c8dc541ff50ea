#include "plugins/device/EUExAudio.h"

namespace tessera {

const MethodTable EUExAudio::kMethods = MethodTable::of<EUExAudio>({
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

EUExAudio::EUExAudio(PageChannel& page) : EUExBase(page, kMethods) {}

}  // namespace tessera
