#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexCall: lets a page start a telephone call. The user stays in charge: the
// call goes either through the system's own prompt or through a confirmation dialog.
class EUExCall : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kDial = 0,
        kCall = 1,
    };

    explicit EUExCall(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
