#include "plugins/device/EUExDevice.h"

namespace tessera {

EUExDevice::EUExDevice(PageChannel& page) : EUExBase(page) {
    mType = 6;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"getInfo", kGetInfo, 1},
        {"vibrate", kVibrate, 1},
        {"vibrateWithPattern", kVibrateWithPattern, 2},
        {"cancelVibrate", kCancelVibrate, 0},
    });
}

void EUExDevice::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kGetInfo:
            break;
        case kVibrate:
            break;
        case kVibrateWithPattern:
            break;
        case kCancelVibrate:
            break;
    }
}

}  // namespace tessera
