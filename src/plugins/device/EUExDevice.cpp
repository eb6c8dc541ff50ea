#include "plugins/device/EUExDevice.h"

namespace tessera {

EUExDevice::EUExDevice(PageChannel& page) : EUExBase(page) {
    mType = 6;
    declareMethods<EUExDevice>({
        {"getInfo", 0, kNotBuiltYet},
        {"vibrate", 1, kNotBuiltYet},
        {"vibrateWithPattern", 2, kNotBuiltYet},
        {"cancelVibrate", 3, kNotBuiltYet},
    });
}

}  // namespace tessera
