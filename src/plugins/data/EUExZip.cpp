#include "plugins/data/EUExZip.h"

namespace tessera {

EUExZip::EUExZip(EBrowserView& view) : EUExBase(view) {
    mType = 14;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        // A missing path is reported as 1260101.
        {"zip", kZip, 0},
        // A missing path is reported as 1260201.
        {"unzip", kUnzip, 0},
    });
}

void EUExZip::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kZip:
            break;
        case kUnzip:
            break;
    }
}

}  // namespace tessera
