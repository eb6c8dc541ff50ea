/*
 * Registers two script method names at fixed indexes and ties no handler to either.
 */
#include "plugins/device/EUExImageBrowser.h"

namespace tessera {

EUExImageBrowser::EUExImageBrowser(PageChannel& page) : EUExBase(page) {
    mType = 26;
    declareMethods<EUExImageBrowser>({
        {"pick", 0, kNotBuiltYet},
        {"open", 1, kNotBuiltYet},
    });
}

}  // namespace tessera
