#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexJabber: the XMPP client for pages. A page logs in, sends chat messages
// and files, accepts or refuses incoming files and logs out; incoming messages and file offers
// arrive as events. A login survives the page loads of its view, and later events go to
// whatever page the view then shows.
class EUExJabber : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kLogin = 0,
        kSendData = 1,
        kSendFile = 2,
        kReceiveFile = 3,
        kRefuseAcceptFile = 4,
        kClose = 5,
    };

    explicit EUExJabber(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
