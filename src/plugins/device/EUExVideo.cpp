#include "plugins/device/EUExVideo.h"

namespace tessera {

const MethodTable EUExVideo::kMethods = MethodTable::of<EUExVideo>({
    {"open", 0, kNotBuiltYet},
    {"record", 1, kNotBuiltYet},
});

EUExVideo::EUExVideo(PageChannel& page) : EUExBase(page, kMethods) {}

}  // namespace tessera
