#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexSMS: lets a page prepare a text message. The message always ends in the
// message composer, where the user sends it; send asks for confirmation first and checks the
// number.
class EUExSMS : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kOpen = 0,
        kSend = 1,
    };

    explicit EUExSMS(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
