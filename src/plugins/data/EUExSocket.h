#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"
#include "util/Lifetime.h"
#include "util/StreamConnection.h"

namespace tessera {

class EUExSocketMgr;

// One socket a page made under an operation id: a TCP client connection or a UDP socket.
// What arrives goes to the page as uexSocketMgr.onData events through the owning plug-in.
// Dropping the object closes its sockets and cancels lookups on their way.
class EUExSocket : private StreamConnection::Delegate {
  public:
    enum class Kind { Tcp = 0, Udp = 1 };

    EUExSocket(EUExSocketMgr& owner, std::string opId, Kind kind, int localPortAsked);
    ~EUExSocket() override;

    // Makes the UDP socket: IPv4, broadcast allowed, bound to the local port when it is
    // not 0 (a failed bind is only logged), receiving at once. False when no socket can be
    // made at all.
    bool openUdp();
    // Records the remote end; a TCP socket starts connecting (once per connection).
    void connectServer(const std::string& host, int port);
    // Sends the text; reports through done whether it was accepted for sending (UDP: the
    // datagram, after the remote host's lookup; TCP: always, queued until connected).
    void sendMsg(std::string text, std::function<void(bool accepted)> done);

    // Fields as the page knows them.
    EUExSocketMgr& UExObj;
    std::string opID;
    Kind sockType;
    uint16_t Port = 0;
    int timeOutInter = 0;
    std::string Host;
    int localPort = 0;

    // The TCP connection from a started connect until it ends; the UDP socket.
    std::unique_ptr<StreamConnection> tcp_client;
    GRefPtr<GSocket> udp_client;

  private:
    void connectionReceived(std::string_view bytes) override;
    void connectionEnded(const std::string& reason) override;
    void udpReceived();
    void resolveRemote();
    void flushUdp();

    struct PendingDatagram {
        std::string bytes;
        std::function<void(bool)> done;
    };
    // The remote host's address once looked up (UDP); pending datagrams wait for it.
    GRefPtr<GSocketAddress> remote_;
    bool resolving_ = false;
    bool resolveFailed_ = false;
    std::deque<PendingDatagram> pending_;
    // TCP text sent before any connect was started; it goes out first once one is.
    std::string tcpPending_;
    OwnedCancellable cancellable_;
    GUniquePtr<GSource> udpSource_;
    Utf8CarryOver carry_{Utf8CarryOver::Escapes::Percent};
    Lifetime lifetime_;
};

}  // namespace tessera
