#include "plugins/data/EUExXmlHttpMgr.h"

namespace tessera {

EUExXmlHttpMgr::EUExXmlHttpMgr(PageChannel& page) : EUExBase(page) {
    mType = 21;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        // Without a time-out the request waits 20000 ms, as for 0.
        {"open", kOpen, 3},
        {"setPostData", kSetPostData, 4},
        {"send", kSend, 1},
        {"close", kClose, 1},
    });
}

void EUExXmlHttpMgr::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kOpen:
            break;
        case kSetPostData:
            break;
        case kSend:
            break;
        case kClose:
            break;
    }
}

}  // namespace tessera
