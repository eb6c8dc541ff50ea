#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bridge/EUExBase.h"
#include "plugins/data/EUExSocket.h"

namespace tessera {

// The script object uexSocketMgr: TCP client sockets and UDP sockets that pages make under
// operation ids, send text on, and hear from through uexSocketMgr.onData events.
class EUExSocketMgr : public EUExBase {
  public:
    explicit EUExSocketMgr(PageChannel& page);
    static const MethodTable kMethods;
    ~EUExSocketMgr() override;

    void createUDPSocketWithOpId(const std::string& opId, const std::optional<std::string>& port);
    void createTCPSocketWithOpId(const std::string& opId);
    void closeSocketWithOpId(const std::string& opId);
    void setTimeOutWithOpId(const std::string& opId, const std::string& timeOut);
    void setInetAddressAndPortWithOpId(const std::string& opId, const std::string& remoteAddress,
                                       const std::string& remotePort);
    void sendDataWithOpId(const std::string& opId, const std::optional<std::string>& msg);

    // Drops every socket: each closes its connection and cancels its lookups.
    void clean() override;

    // The onData event of a socket; a missing text reaches the page as (null).
    void uexSocketWithOpId(const std::string& opId, const std::optional<std::string>& data);

    // Operation id (as the page wrote it) to socket.
    std::map<std::string, std::unique_ptr<EUExSocket>> sobjDict;

  private:
    Lifetime lifetime_;
};

}  // namespace tessera
