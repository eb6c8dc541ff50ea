#include "plugins/device/EUExCall.h"

namespace tessera {

EUExCall::EUExCall(PageChannel& page) : EUExBase(page) {
    mType = 1;
    declareMethods<EUExCall>({
        {"dial", 0, kNotBuiltYet},
        {"call", 1, kNotBuiltYet},
    });
}

}  // namespace tessera
