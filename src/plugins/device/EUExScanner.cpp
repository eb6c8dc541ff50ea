#include "plugins/device/EUExScanner.h"

namespace tessera {

const MethodTable EUExScanner::kMethods = MethodTable::of<EUExScanner>({
    {"open", 0, kNotBuiltYet},
});

EUExScanner::EUExScanner(PageChannel& page) : EUExBase(page, kMethods) {}

}  // namespace tessera
