#include "plugins/device/EUExSMS.h"

namespace tessera {

EUExSMS::EUExSMS(PageChannel& page) : EUExBase(page) {
    mType = 2;
    declareMethods<EUExSMS>({
        {"open", 0, kNotBuiltYet},
        {"send", 1, kNotBuiltYet},
    });
}

}  // namespace tessera
