/*
 * Registers uexControl's two picker names under indexes 0 and 1, without handlers yet.
 */
#include "plugins/device/EUExControl.h"

namespace tessera {

EUExControl::EUExControl(PageChannel& page) : EUExBase(page) {
    mType = 25;
    declareMethods<EUExControl>({
        {"openDatePicker", 0, kNotBuiltYet},
        {"openTimePicker", 1, kNotBuiltYet},
    });
}

}  // namespace tessera
