#include "plugins/data/EUExDownloaderMgr.h"

namespace tessera {

EUExDownloaderMgr::EUExDownloaderMgr(PageChannel& page) : EUExBase(page) {
    mType = 22;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"createDownloader", kCreateDownloader, 1},
        // A missing id is reported as 1070301.
        {"closeDownloader", kCloseDownloader, 0},
        // A missing id, address or save path is reported as 1070201; without a mode the
        // download does not resume.
        {"download", kDownload, 0},
    });
}

void EUExDownloaderMgr::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kCreateDownloader:
            break;
        case kCloseDownloader:
            break;
        case kDownload:
            break;
    }
}

}  // namespace tessera
