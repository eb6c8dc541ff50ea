#include "plugins/im/EUExJabber.h"

namespace tessera {

EUExJabber::EUExJabber(PageChannel& page) : EUExBase(page) {
    mType = 18;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"login", kLogin, 4},
        {"sendData", kSendData, 2},
        {"sendFile", kSendFile, 2},
        {"receiveFile", kReceiveFile, 1},
        {"refuseAcceptFile", kRefuseAcceptFile, 0},
        {"close", kClose, 0},
    });
}

void EUExJabber::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kLogin:
            break;
        case kSendData:
            break;
        case kSendFile:
            break;
        case kReceiveFile:
            break;
        case kRefuseAcceptFile:
            break;
        case kClose:
            break;
    }
}

}  // namespace tessera
