#include "plugins/device/EUExCamera.h"

namespace tessera {

EUExCamera::EUExCamera(PageChannel& page) : EUExBase(page) {
    mType = 4;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"open", kOpen, 0},
    });
}

void EUExCamera::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kOpen:
            break;
    }
}

}  // namespace tessera
