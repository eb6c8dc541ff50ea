#include "plugins/device/EUExPay.h"

namespace tessera {

const MethodTable EUExPay::kMethods = MethodTable::of<EUExPay>({
    {"pay", 0, kNotBuiltYet},
});

EUExPay::EUExPay(PageChannel& page) : EUExBase(page, kMethods) {}

}  // namespace tessera
