/*
 * Reserves one script name at index 0, without a handler.
 */
#include "plugins/device/EUExPay.h"

namespace tessera {

EUExPay::EUExPay(PageChannel& page) : EUExBase(page) {
    mType = 19;
    declareMethods<EUExPay>({
        {"pay", 0, kNotBuiltYet},
    });
}

}  // namespace tessera
