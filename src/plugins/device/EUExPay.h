#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexPay, which is to start a payment through the payment client and report its
// progress and result to the page.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExPay : public EUExBase {
  public:
    explicit EUExPay(PageChannel& page);
    static const MethodTable kMethods;
};

}  // namespace tessera
