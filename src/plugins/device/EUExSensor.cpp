#include "plugins/device/EUExSensor.h"

namespace tessera {

const MethodTable EUExSensor::kMethods = MethodTable::of<EUExSensor>({
    {"open", 0, kNotBuiltYet},
    {"close", 1, kNotBuiltYet},
});

EUExSensor::EUExSensor(PageChannel& page) : EUExBase(page, kMethods) {}

}  // namespace tessera
