#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexXmlHttpMgr: HTTP requests made by native code on a page's behalf. A page
// opens a request under an operation id with a method, an address and a time-out, adds form
// fields and files, sends it once and receives the whole response body in one
// uexXmlHttpMgr.onData event.
class EUExXmlHttpMgr : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kOpen = 0,
        kSetPostData = 1,
        kSend = 2,
        kClose = 3,
    };

    explicit EUExXmlHttpMgr(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
