#include "plugins/device/EUExSensor.h"

namespace tessera {

EUExSensor::EUExSensor(PageChannel& page) : EUExBase(page) {
    mType = 1;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"open", kOpen, 2},
        {"close", kClose, 1},
    });
}

void EUExSensor::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kOpen:
            break;
        case kClose:
            break;
    }
}

}  // namespace tessera
