#include "plugins/device/EUExCamera.h"

namespace tessera {

const MethodTable EUExCamera::kMethods = MethodTable::of<EUExCamera>({
    {"open", 0, kNotBuiltYet},
});

EUExCamera::EUExCamera(PageChannel& page) : EUExBase(page, kMethods) {}

}  // namespace tessera
