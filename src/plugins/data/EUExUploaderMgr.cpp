#include "plugins/data/EUExUploaderMgr.h"

namespace tessera {

EUExUploaderMgr::EUExUploaderMgr(PageChannel& page) : EUExBase(page) {
    mType = 20;
    declareMethods<EUExUploaderMgr>({
        {"createUploader", 0, kNotBuiltYet},
        {"closeUploader", 1, kNotBuiltYet},
        // There is no method 2; uploadFile has always been method 3.
        {"uploadFile", 3, kNotBuiltYet},
    });
}

}  // namespace tessera
