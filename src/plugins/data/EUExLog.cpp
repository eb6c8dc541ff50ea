#include "plugins/data/EUExLog.h"

#include <memory>
#include <utility>

#include "browser/EBrowserView.h"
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
    if (socket && g_socket_get_family(socket.get()) != family) {
        socket.reset();
    }
    if (!socket) {
        socket =
            adoptGRef(g_socket_new(family, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, nullptr));
        if (!socket) {
            return;
        }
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

EUExLog::EUExLog(EBrowserView& view)
    : EUExBase(view), cancellable_(adoptGRef(g_cancellable_new())) {
    mType = 24;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"sendLog", kSendLog, 1},
    });
}

EUExLog::~EUExLog() {
    g_cancellable_cancel(cancellable_.get());
    sharedLogSocket().reset();
}

void EUExLog::callMethod(int index, const Arguments& args) {
    switch (static_cast<Method>(index)) {
        case kSendLog:
            sendLog(args[0]);
            break;
    }
}

uint16_t EUExLog::logServerPort() {
    return gLogServerPort;
}

void EUExLog::setLogServerPort(uint16_t port) {
    gLogServerPort = port;
}

void EUExLog::sendLog(const std::string& text) {
    const WWidget* widget = meBrwView ? meBrwView->mwWgt.get() : nullptr;
    if (widget == nullptr || !widget->logServerIp || widget->logServerIp->empty()) {
        return;
    }
    const std::string& host = *widget->logServerIp;
    if (GRefPtr<GInetAddress> address = adoptGRef(g_inet_address_new_from_string(host.c_str()))) {
        sendDatagram(address.get(), gLogServerPort, text);
        return;
    }
    GRefPtr<GResolver> resolver = adoptGRef(g_resolver_get_default());
    g_resolver_lookup_by_name_async(resolver.get(), host.c_str(), cancellable_.get(), &hostLookedUp,
                                    new PendingLog{text, gLogServerPort});
}

}  // namespace tessera
