#include "plugins/device/EUExVideo.h"

namespace tessera {

EUExVideo::EUExVideo(PageChannel& page) : EUExBase(page) {
    mType = 5;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        // A missing path is reported as 1210101.
        {"open", kOpen, 0},
        {"record", kRecord, 0},
    });
}

void EUExVideo::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kOpen:
            break;
        case kRecord:
            break;
    }
}

}  // namespace tessera
