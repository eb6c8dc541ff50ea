#include "plugins/data/EUExUploaderMgr.h"

namespace tessera {

EUExUploaderMgr::EUExUploaderMgr(PageChannel& page) : EUExBase(page) {
    mType = 20;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        // A missing target address is reported as 1200101.
        {"createUploader", kCreateUploader, 1},
        {"closeUploader", kCloseUploader, 1},
        // There is no method 2; uploadFile has always been method 3.
        {"uploadFile", kUploadFile, 4},
    });
}

void EUExUploaderMgr::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kCreateUploader:
            break;
        case kCloseUploader:
            break;
        case kUploadFile:
            break;
    }
}

}  // namespace tessera
