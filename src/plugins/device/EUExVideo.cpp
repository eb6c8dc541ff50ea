/*
 * Claims indexes 0 and 1 for two script names that have no handler.
 */
#include "plugins/device/EUExVideo.h"

namespace tessera {

EUExVideo::EUExVideo(PageChannel& page) : EUExBase(page) {
    mType = 5;
    declareMethods<EUExVideo>({
        {"open", 0, kNotBuiltYet},
        {"record", 1, kNotBuiltYet},
    });
}

}  // namespace tessera
