/*
 * Sets mType and reserves two script names at indexes 0 and 1, without handlers.
 */
#include "plugins/device/EUExLocation.h"

namespace tessera {

EUExLocation::EUExLocation(PageChannel& page) : EUExBase(page) {
    mType = 8;
    declareMethods<EUExLocation>({
        {"openLocation", 0, kNotBuiltYet},
        {"getAddress", 1, kNotBuiltYet},
    });
}

}  // namespace tessera
