#include "plugins/device/EUExEMail.h"

namespace tessera {

EUExEMail::EUExEMail(PageChannel& page) : EUExBase(page) {
    mType = 7;
    declareMethods<EUExEMail>({
        {"open", 0, kNotBuiltYet},
    });
}

}  // namespace tessera
