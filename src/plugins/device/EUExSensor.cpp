/*
 * Reserves two script names at indexes 0 and 1, with no handlers.
 */
#include "plugins/device/EUExSensor.h"

namespace tessera {

EUExSensor::EUExSensor(PageChannel& page) : EUExBase(page) {
    mType = 1;
    declareMethods<EUExSensor>({
        {"open", 0, kNotBuiltYet},
        {"close", 1, kNotBuiltYet},
    });
}

}  // namespace tessera
