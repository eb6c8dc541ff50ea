/*
 * Registers uexCamera's single script name, open, with no handler behind it.
 */
#include "plugins/device/EUExCamera.h"

namespace tessera {

EUExCamera::EUExCamera(PageChannel& page) : EUExBase(page) {
    mType = 4;
    declareMethods<EUExCamera>({
        {"open", 0, kNotBuiltYet},
    });
}

}  // namespace tessera
