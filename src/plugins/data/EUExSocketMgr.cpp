#include "plugins/data/EUExSocketMgr.h"

namespace tessera {

EUExSocketMgr::EUExSocketMgr(PageChannel& page) : EUExBase(page) {
    mType = 15;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"createUDPSocket", kCreateUDPSocket, 2},
        {"createTCPSocket", kCreateTCPSocket, 1},
        {"closeSocket", kCloseSocket, 1},
        {"sendTimeOut", kSendTimeOut, 2},
        {"setInetAddressAndPort", kSetInetAddressAndPort, 3},
        {"sendData", kSendData, 2},
    });
}

void EUExSocketMgr::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kCreateUDPSocket:
            break;
        case kCreateTCPSocket:
            break;
        case kCloseSocket:
            break;
        case kSendTimeOut:
            break;
        case kSetInetAddressAndPort:
            break;
        case kSendData:
            break;
    }
}

}  // namespace tessera
