#include "plugins/device/EUExPay.h"

namespace tessera {

EUExPay::EUExPay(PageChannel& page) : EUExBase(page) {
    mType = 19;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"pay", kPay, 4},
    });
}

void EUExPay::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kPay:
            break;
    }
}

}  // namespace tessera
