#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexDevice: answers a page's questions about the device, one fact per call
// as a one-key JSON object (uexDevice.cbGetInfo), and lets a page make the device vibrate for a
// given time.
class EUExDevice : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kGetInfo = 0,
        kVibrate = 1,
        kVibrateWithPattern = 2,
        kCancelVibrate = 3,
    };

    explicit EUExDevice(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
