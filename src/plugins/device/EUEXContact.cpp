#include "plugins/device/EUEXContact.h"

namespace tessera {

EUEXContact::EUEXContact(PageChannel& page) : EUExBase(page) {
    mType = 11;
    declareMethods<EUEXContact>({
        {"open", 0, kNotBuiltYet},
        {"addItem", 1, kNotBuiltYet},
        {"deleteItem", 2, kNotBuiltYet},
        {"modifyItem", 3, kNotBuiltYet},
        {"searchItem", 4, kNotBuiltYet},
    });
}

}  // namespace tessera
