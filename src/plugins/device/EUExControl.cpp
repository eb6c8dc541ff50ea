#include "plugins/device/EUExControl.h"

namespace tessera {

const MethodTable EUExControl::kMethods = MethodTable::of<EUExControl>({
    {"openDatePicker", 0, kNotBuiltYet},
    {"openTimePicker", 1, kNotBuiltYet},
});

EUExControl::EUExControl(PageChannel& page) : EUExBase(page, kMethods) {}

}  // namespace tessera
