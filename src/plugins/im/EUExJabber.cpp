#include "plugins/im/EUExJabber.h"

namespace tessera {

EUExJabber::EUExJabber(PageChannel& page) : EUExBase(page) {
    mType = 18;
    declareMethods<EUExJabber>({
        {"login", 0, kNotBuiltYet},
        {"sendData", 1, kNotBuiltYet},
        {"sendFile", 2, kNotBuiltYet},
        {"receiveFile", 3, kNotBuiltYet},
        {"refuseAcceptFile", 4, kNotBuiltYet},
        {"close", 5, kNotBuiltYet},
    });
}

}  // namespace tessera
