#include "plugins/device/EUExControl.h"

namespace tessera {

EUExControl::EUExControl(PageChannel& page) : EUExBase(page) {
    mType = 25;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"openDatePicker", kOpenDatePicker, 3},
        {"openTimePicker", kOpenTimePicker, 2},
    });
}

void EUExControl::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kOpenDatePicker:
            break;
        case kOpenTimePicker:
            break;
    }
}

}  // namespace tessera
