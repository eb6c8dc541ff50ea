#include "plugins/device/EUExLocation.h"

namespace tessera {

const MethodTable EUExLocation::kMethods = MethodTable::of<EUExLocation>({
    {"openLocation", 0, kNotBuiltYet},
    {"getAddress", 1, kNotBuiltYet},
});

EUExLocation::EUExLocation(PageChannel& page) : EUExBase(page, kMethods) {}

}  // namespace tessera
