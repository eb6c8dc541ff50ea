#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexSocketMgr: raw TCP client sockets and UDP sockets for pages. A page
// creates a socket under an operation id, gives it a remote address and port (a TCP socket then
// connects), sends text, and receives whatever arrives as uexSocketMgr.onData events.
class EUExSocketMgr : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kCreateUDPSocket = 0,
        kCreateTCPSocket = 1,
        kCloseSocket = 2,
        kSendTimeOut = 3,
        kSetInetAddressAndPort = 4,
        kSendData = 5,
    };

    explicit EUExSocketMgr(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
