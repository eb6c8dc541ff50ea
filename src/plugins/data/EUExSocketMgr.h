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

    // Every argument is required: a command short of one runs nothing.
    void createUDPSocketWithOpId(const KeyedOpId& opId, int port);
    void createTCPSocketWithOpId(const KeyedOpId& opId);
    void closeSocketWithOpId(const KeyedOpId& opId);
    void setTimeOutWithOpId(const KeyedOpId& opId, int timeOut);
    void setInetAddressAndPortWithOpId(const KeyedOpId& opId, const std::string& remoteAddress,
                                       int remotePort);
    void sendDataWithOpId(const KeyedOpId& opId, const std::string& msg);
    // The page has run the data events of the socket up to the sequence number (the
    // statement after each event says so): its reading may go on.
    void eventTakenWithOpId(const KeyedOpId& opId, int sequence);

    // Drops every socket: each closes its connection and cancels its lookups.
    void clean() override;

    // The onData event of a socket; a missing text reaches the page as (null).
    void uexSocketWithOpId(const std::string& opId, const std::optional<std::string>& data);
    // A data event followed by the statement that tells the socket when the page ran it.
    void uexSocketWithOpId(const std::string& opId, const std::optional<std::string>& data,
                           int sequence);

    // Operation id (as the page wrote it) to socket.
    std::map<std::string, std::unique_ptr<EUExSocket>> sobjDict;

  private:
    Lifetime lifetime_;
};

}  // namespace tessera
