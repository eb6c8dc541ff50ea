#include "plugins/data/EUExXmlHttpMgr.h"

namespace tessera {

EUExXmlHttpMgr::EUExXmlHttpMgr(PageChannel& page) : EUExBase(page) {
    mType = 21;
    declareMethods<EUExXmlHttpMgr>({
        {"open", 0, kNotBuiltYet},
        {"setPostData", 1, kNotBuiltYet},
        {"send", 2, kNotBuiltYet},
        {"close", 3, kNotBuiltYet},
    });
}

}  // namespace tessera
