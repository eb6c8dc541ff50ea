#include "plugins/data/EUExSocket.h"

#include <optional>
#include <utility>

#include "plugins/data/EUExSocketMgr.h"
#include "util/BUtility.h"
#include "util/Format.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

// Every datagram fits: the largest UDP payload.
constexpr size_t kDatagramBufferSize = 65536;

}  // namespace

EUExSocket::EUExSocket(EUExSocketMgr& owner, std::string opId, Kind kind, int localPortAsked)
    : UExObj(owner), opID(std::move(opId)), sockType(kind), localPort(localPortAsked) {}

// The lifetime is invalidated first, so a callback that still runs during or after the teardown
// finds the object gone. The UDP source is released before the socket it watches is closed.
EUExSocket::~EUExSocket() {
    lifetime_.invalidate();
    // What the page sent still goes out before the connection closes.
    StreamConnection::closeWhenWritten(std::move(tcp_client));
    g_cancellable_cancel(cancellable_.get());
    udpSource_.reset();
    if (udp_client) {
        g_socket_close(udp_client.get(), nullptr);
    }
}

bool EUExSocket::openUdp() {
    GErrorOut error;
    udp_client = adoptGRef(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM,
                                        G_SOCKET_PROTOCOL_UDP, error.out()));
    if (!udp_client) {
        NSLog("uexSocketMgr: no UDP socket: %@", error.message());
        return false;
    }
    g_socket_set_blocking(udp_client.get(), FALSE);
    g_socket_set_broadcast(udp_client.get(), TRUE);
    // Bound to the asked port, or (port 0) to one of the system's choosing, so that
    // replies to what the socket sends reach it either way.
    GRefPtr<GInetAddress> any = adoptGRef(g_inet_address_new_any(G_SOCKET_FAMILY_IPV4));
    GRefPtr<GSocketAddress> local =
        adoptGRef(g_inet_socket_address_new(any.get(), static_cast<uint16_t>(localPort)));
    GErrorOut bindError;
    if (!g_socket_bind(udp_client.get(), local.get(), TRUE, bindError.out())) {
        NSLog("uexSocketMgr: bind failed: %@", bindError.message());
    }
    udpSource_.reset(g_socket_create_source(udp_client.get(), G_IO_IN, cancellable_.get()));
    // The source is the socket's own member: it goes with the socket, before anything
    // else of it.
    GSocketSourceFunc ready = [](GSocket*, GIOCondition, gpointer data) -> gboolean {
        static_cast<EUExSocket*>(data)->udpReceived();
        return G_SOURCE_CONTINUE;
    };
    g_source_set_callback(udpSource_.get(), G_SOURCE_FUNC(ready), this, nullptr);
    g_source_attach(udpSource_.get(), g_main_context_get_thread_default());
    return true;
}

// Reads one datagram per call; if more are waiting, the source becomes ready again. The page gets
// the sender in front of the text, as in "{host:9000}hello". An empty datagram (0 bytes received)
// is still reported, and only a negative result is dropped.
void EUExSocket::udpReceived() {
    char buffer[kDatagramBufferSize];
    GSocketAddress* from = nullptr;
    gssize received =
        g_socket_receive_from(udp_client.get(), &from, buffer, sizeof buffer, nullptr, nullptr);
    GRefPtr<GSocketAddress> sender = adoptGRef(from);
    if (received < 0) {
        return;
    }
    std::string host = "(null)";
    uint16_t port = 0;
    if (sender && G_IS_INET_SOCKET_ADDRESS(sender.get())) {
        GInetSocketAddress* inet = G_INET_SOCKET_ADDRESS(sender.get());
        GUniqueString text(g_inet_address_to_string(g_inet_socket_address_get_address(inet)));
        host = text.get();
        port = g_inet_socket_address_get_port(inet);
    }
    std::optional<std::string> text =
        BUtility::getTransferredString(std::string_view(buffer, static_cast<size_t>(received)));
    std::string framed =
        "{" + host + ":" + std::to_string(port) + "}" + text.value_or(std::string("(null)"));
    // Percent decoding runs over the whole frame, so when it gives no value the sender's prefix is
    // lost too and the owner reports just "(null)".
    UExObj.uexSocketWithOpId(opID, percentDecodeUtf8(framed));
}

// For UDP each call replaces the remote address. For TCP a call made while a connection exists
// starts nothing new; connectionEnded has to clear tcp_client before another connect can begin.
void EUExSocket::connectServer(const std::string& host, int port) {
    Host = host;
    Port = static_cast<uint16_t>(port);
    if (sockType == Kind::Udp) {
        remote_.reset();
        resolveFailed_ = false;
        resolveRemote();
        return;
    }
    if (tcp_client) {
        return;
    }
    std::optional<std::chrono::milliseconds> timeout;
    // Integer division drops the part below a second: 2500 gives 2 * 1000 = 2000 ms. A
    // timeOutInter of 0 passes no time-out at all.
    if (timeOutInter != 0) {
        // The time-out counts in whole seconds.
        timeout = std::chrono::milliseconds((timeOutInter / 1000) * 1000);
    }
    if (Host.empty()) {
        NSLog("uexSocketMgr: connect error: no host");
        return;
    }
    tcp_client =
        std::make_unique<StreamConnection>(static_cast<StreamConnection::Delegate&>(*this));
    tcp_client->connect(Host, Port, timeout);
    // The exchange empties tcpPending_ as it hands the text over, so a reconnect does not send the
    // same text again.
    if (!tcpPending_.empty()) {
        tcp_client->write(std::exchange(tcpPending_, std::string()));
    }
}

// The remote host of a UDP socket is looked up once per address given; datagrams sent
// meanwhile wait for it.
void EUExSocket::resolveRemote() {
    GRefPtr<GInetAddress> literal = adoptGRef(g_inet_address_new_from_string(Host.c_str()));
    if (literal) {
        remote_ = adoptGRef(g_inet_socket_address_new(literal.get(), Port));
        return;
    }
    if (Host.empty()) {
        resolveFailed_ = true;
        return;
    }
    resolving_ = true;
    GResolver* resolver = g_resolver_get_default();
    g_resolver_lookup_by_name_with_flags_async(
        resolver, Host.c_str(), G_RESOLVER_NAME_LOOKUP_FLAGS_IPV4_ONLY, cancellable_.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            GErrorOut error;
            GList* addresses = g_resolver_lookup_by_name_with_flags_finish(G_RESOLVER(source),
                                                                           result, error.out());
            auto* owner = completionOwner<EUExSocket>(data, error.get());
            if (!owner) {
                g_resolver_free_addresses(addresses);
                return;
            }
            EUExSocket& self = *owner;
            self.resolving_ = false;
            if (addresses) {
                self.remote_ = adoptGRef(
                    g_inet_socket_address_new(G_INET_ADDRESS(addresses->data), self.Port));
            } else {
                self.resolveFailed_ = true;
                NSLog("uexSocketMgr: the host name is not known");
            }
            g_resolver_free_addresses(addresses);
            self.flushUdp();
        },
        this);
    g_object_unref(resolver);
}

// The two kinds answer differently. TCP calls done(true) at once, even before any connect, so true
// means queued and not delivered. UDP answers from flushUdp: immediately when no lookup is
// running, otherwise after it ends. A UDP send before any remote address was given is answered
// with false.
void EUExSocket::sendMsg(std::string text, std::function<void(bool accepted)> done) {
    if (sockType == Kind::Tcp) {
        if (tcp_client) {
            tcp_client->write(std::move(text));
        } else {
            tcpPending_ += text;
        }
        done(true);
        return;
    }
    pending_.push_back({std::move(text), std::move(done)});
    flushUdp();
}

void EUExSocket::flushUdp() {
    WeakLifetime alive = lifetime_.weak();
    while (!pending_.empty() && !resolving_ && alive) {
        // The datagram leaves the queue before done runs, so a sendMsg made from inside done
        // cannot send it a second time.
        PendingDatagram datagram = std::move(pending_.front());
        pending_.pop_front();
        bool accepted = false;
        if (remote_ && udp_client) {
            GErrorOut error;
            accepted = g_socket_send_to(udp_client.get(), remote_.get(), datagram.bytes.data(),
                                        datagram.bytes.size(), nullptr, error.out()) >= 0;
            if (!accepted) {
                NSLog("uexSocketMgr: send failed: %@", error.message());
            }
        }
        datagram.done(accepted);
    }
}

void EUExSocket::connectionReceived(std::string_view bytes) {
    // A character (or an escape) split between two reads waits for its rest.
    std::string whole = carry_.take(bytes);
    // When a read brings only the start of a character or escape, such as a lone "%4", the page
    // gets no empty event; the bytes come with a later read.
    if (whole.empty()) {
        return;
    }
    std::optional<std::string> text = BUtility::getTransferredString(whole);
    UExObj.uexSocketWithOpId(opID, text ? percentDecodeUtf8(*text) : std::nullopt);
}

void EUExSocket::connectionEnded(const std::string& reason) {
    NSLog("uexSocketMgr: connection %@ ended: %@", opID, reason);
    // The object stays registered and may connect again; the connection goes on a
    // later turn, never inside its own call.
    StreamConnection::destroyLater(std::move(tcp_client));
    // A fresh carry-over keeps half a character left by the old connection from being joined to
    // the first bytes of the next one.
    carry_ = Utf8CarryOver(Utf8CarryOver::Escapes::Percent);
}

}  // namespace tessera
