#include "plugins/data/EUExDownloaderMgr.h"

namespace tessera {

EUExDownloaderMgr::EUExDownloaderMgr(PageChannel& page) : EUExBase(page) {
    mType = 22;
    declareMethods<EUExDownloaderMgr>({
        {"createDownloader", 0, kNotBuiltYet},
        {"closeDownloader", 1, kNotBuiltYet},
        {"download", 2, kNotBuiltYet},
    });
}

}  // namespace tessera
