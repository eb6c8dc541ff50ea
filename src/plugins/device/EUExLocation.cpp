#include "plugins/device/EUExLocation.h"

namespace tessera {

EUExLocation::EUExLocation(PageChannel& page) : EUExBase(page) {
    mType = 8;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"openLocation", kOpenLocation, 0},
        {"getAddress", kGetAddress, 2},
    });
}

void EUExLocation::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kOpenLocation:
            break;
        case kGetAddress:
            break;
    }
}

}  // namespace tessera
