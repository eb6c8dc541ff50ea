#include "plugins/data/EUExSocketMgr.h"

namespace tessera {

EUExSocketMgr::EUExSocketMgr(PageChannel& page) : EUExBase(page) {
    mType = 15;
    declareMethods<EUExSocketMgr>({
        {"createUDPSocket", 0, kNotBuiltYet},
        {"createTCPSocket", 1, kNotBuiltYet},
        {"closeSocket", 2, kNotBuiltYet},
        {"sendTimeOut", 3, kNotBuiltYet},
        {"setInetAddressAndPort", 4, kNotBuiltYet},
        {"sendData", 5, kNotBuiltYet},
    });
}

}  // namespace tessera
