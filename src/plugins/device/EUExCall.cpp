#include "plugins/device/EUExCall.h"

namespace tessera {

EUExCall::EUExCall(PageChannel& page) : EUExBase(page) {
    mType = 1;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        // A missing number is reported as 1020201.
        {"dial", kDial, 0},
        // A missing number is reported as 1020101.
        {"call", kCall, 0},
    });
}

void EUExCall::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kDial:
            break;
        case kCall:
            break;
    }
}

}  // namespace tessera
