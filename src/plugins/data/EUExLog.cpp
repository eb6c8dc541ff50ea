#include "plugins/data/EUExLog.h"

#include <memory>
#include <utility>

#include "widget/WWidget.h"

namespace tessera {

namespace {

uint16_t gLogServerPort = EUExLog::kLogServerPort;

// The one UDP socket all log senders of the process share, made on first use for the
// address family of the destination.
GRefPtr<GSocket>& sharedLogSocket() {
    static GRefPtr<GSocket> socket;
    return socket;
}

void sendDatagram(GInetAddress* host, uint16_t port, const std::string& text) {
    GSocketFamily family = g_inet_address_get_family(host);
    GRefPtr<GSocket>& socket = sharedLogSocket();
    // A socket sends only within its own address family, so going from an IPv4 to an IPv6
    // collector, or back, needs a new one.
    if (socket && g_socket_get_family(socket.get()) != family) {
        socket.reset();
    }
    if (!socket) {
        socket =
            adoptGRef(g_socket_new(family, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, nullptr));
        if (!socket) {
            return;
        }
        // With a full send buffer the line is lost instead of holding up the caller.
        g_socket_set_blocking(socket.get(), FALSE);
    }
    GRefPtr<GSocketAddress> address = adoptGRef(g_inet_socket_address_new(host, port));
    GErrorOut ignored;
    g_socket_send_to(socket.get(), address.get(), text.data(), text.size(), nullptr, ignored.out());
}

// A log line waiting for its host name to be looked up.
struct PendingLog {
    std::string text;
    uint16_t port;
};

void hostLookedUp(GObject* resolver, GAsyncResult* result, gpointer data) {
    // Ownership is taken first so that the early return below frees the PendingLog too.
    std::unique_ptr<PendingLog> pending(static_cast<PendingLog*>(data));
    GErrorOut error;
    GList* addresses = g_resolver_lookup_by_name_finish(G_RESOLVER(resolver), result, error.out());
    // A cancelled lookup belongs to a plug-in that is gone: nothing more happens.
    if (addresses == nullptr) {
        return;
    }
    sendDatagram(G_INET_ADDRESS(addresses->data), pending->port, pending->text);
    g_resolver_free_addresses(addresses);
}

}  // namespace

const MethodTable EUExLog::kMethods = MethodTable::of<EUExLog>({
    {"sendLog", 0, &EUExLog::sendLog},
});

EUExLog::EUExLog(PageChannel& page) : EUExBase(page, kMethods) {}

// The lookups still running are cancelled as cancellable_ goes.
EUExLog::~EUExLog() {
    sharedLogSocket().reset();
}

uint16_t EUExLog::logServerPort() {
    return gLogServerPort;
}

void EUExLog::setLogServerPort(uint16_t port) {
    gLogServerPort = port;
}

void EUExLog::sendLog(const std::string& text) {
    std::shared_ptr<WWidget> widget = page().pageWidget();
    if (widget == nullptr || !widget->logServerIp || widget->logServerIp->empty()) {
        return;
    }
    // The reference stays valid because the local shared_ptr holds the widget until this method
    // returns.
    const std::string& host = *widget->logServerIp;
    if (GRefPtr<GInetAddress> address = adoptGRef(g_inet_address_new_from_string(host.c_str()))) {
        sendDatagram(address.get(), gLogServerPort, text);
        return;
    }
    GRefPtr<GResolver> resolver = adoptGRef(g_resolver_get_default());
    // The port is copied here, so a later setLogServerPort does not redirect a line already
    // waiting.
    g_resolver_lookup_by_name_async(resolver.get(), host.c_str(), cancellable_.get(), &hostLookedUp,
                                    new PendingLog{text, gLogServerPort});
}

}  // namespace tessera
