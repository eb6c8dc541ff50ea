#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexSensor: streams the accelerometer and the magnetometer to a page as
// events. Each view's plug-in owns its own sensors.
class EUExSensor : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kOpen = 0,
        kClose = 1,
    };

    explicit EUExSensor(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
