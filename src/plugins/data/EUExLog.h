#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>

#include "bridge/EUExBase.h"
#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"

namespace tessera {

// The script object uexLog: sends a line of text from a page as one UDP datagram to the log
// collector that the widget names in its configuration (logServerIp, port 30050). Nothing is
// ever reported back to the page.
class EUExLog : public EUExBase {
  public:
    // The collector's port.
    static constexpr uint16_t kLogServerPort = 30050;

    explicit EUExLog(PageChannel& page);
    static const MethodTable kMethods;
    // Releases the process's shared log socket; the next send makes a new one.
    ~EUExLog() override;

    // Sends the text's UTF-8 bytes, nothing added, as one datagram to the widget's log
    // server; nothing when the widget names none. Host names are looked up without
    // blocking; send errors are dropped.
    void sendLog(const std::string& text);

    // The port datagrams go to: kLogServerPort unless a test moved it (when that port
    // is taken on the machine running the tests).
    static uint16_t logServerPort();
    static void setLogServerPort(uint16_t port);

  private:
    // Cancelled on destruction, so a lookup still running sends nothing afterwards.
    OwnedCancellable cancellable_;
};

}  // namespace tessera
