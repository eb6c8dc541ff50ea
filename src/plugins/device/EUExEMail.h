#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexEmail: lets a page prepare an e-mail with a recipient, a subject, a text
// and one attached file, in the mail composer or, where none can send, in the mail application
// through a mailto address. The user sends it; the page is not told whether it was sent.
class EUExEMail : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kOpen = 0,
    };

    explicit EUExEMail(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
