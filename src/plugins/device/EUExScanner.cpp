/*
 * Reserves a single script name at index 0, with no handler.
 */
#include "plugins/device/EUExScanner.h"

namespace tessera {

EUExScanner::EUExScanner(PageChannel& page) : EUExBase(page) {
    mType = 10;
    declareMethods<EUExScanner>({
        {"open", 0, kNotBuiltYet},
    });
}

}  // namespace tessera
