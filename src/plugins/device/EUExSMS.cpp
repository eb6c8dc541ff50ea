#include "plugins/device/EUExSMS.h"

namespace tessera {

EUExSMS::EUExSMS(PageChannel& page) : EUExBase(page) {
    mType = 2;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"open", kOpen, 2},
        {"send", kSend, 2},
    });
}

void EUExSMS::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kOpen:
            break;
        case kSend:
            break;
    }
}

}  // namespace tessera
