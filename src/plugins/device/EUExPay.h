#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexPay: starts a payment through the payment client. The order is built
// from the page's goods and price and the widget's merchant configuration, signed and handed to
// the client; its progress and result reach the page as uexPay.onStatus events.
class EUExPay : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kPay = 0,
    };

    explicit EUExPay(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
