#include "plugins/device/EUExImageBrowser.h"

namespace tessera {

EUExImageBrowser::EUExImageBrowser(PageChannel& page) : EUExBase(page) {
    mType = 26;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"pick", kPick, 0},
        // A missing address list is reported as 1100201.
        {"open", kOpen, 0},
    });
}

void EUExImageBrowser::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kPick:
            break;
        case kOpen:
            break;
    }
}

}  // namespace tessera
