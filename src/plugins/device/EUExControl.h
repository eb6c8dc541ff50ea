#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexControl: native date and time pickers. A page opens a picker preset to a
// date or a time; when the user taps done, the page receives the chosen moment split into year,
// month, day, hour, minute and second.
class EUExControl : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kOpenDatePicker = 0,
        kOpenTimePicker = 1,
    };

    explicit EUExControl(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
