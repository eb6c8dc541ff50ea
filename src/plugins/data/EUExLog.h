#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexLog: sends a line of text from a page as one UDP datagram to the log
// collector that the widget names in its configuration (logServerIp, port 30050). Nothing is
// ever reported back to the page.
class EUExLog : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kSendLog = 0,
    };

    explicit EUExLog(EBrowserView& view);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
