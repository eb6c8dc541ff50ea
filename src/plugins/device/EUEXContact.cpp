#include "plugins/device/EUEXContact.h"

namespace tessera {

EUEXContact::EUEXContact(PageChannel& page) : EUExBase(page) {
    mType = 11;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"open", kOpen, 0},
        {"addItem", kAddItem, 3},
        {"deleteItem", kDeleteItem, 1},
        {"modifyItem", kModifyItem, 3},
        {"searchItem", kSearchItem, 1},
    });
}

void EUEXContact::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kOpen:
            break;
        case kAddItem:
            break;
        case kDeleteItem:
            break;
        case kModifyItem:
            break;
        case kSearchItem:
            break;
    }
}

}  // namespace tessera
