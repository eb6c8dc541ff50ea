#include "backends/gtk/DBusNetworkLinks.h"

#include <memory>
#include <string_view>
#include <utility>

#include "util/GLibLifetime.h"

namespace tessera::gtk {

namespace {

constexpr const char* kNetworkManager = "org.freedesktop.NetworkManager";
constexpr const char* kNetworkManagerPath = "/org/freedesktop/NetworkManager";
constexpr const char* kActiveConnection = "org.freedesktop.NetworkManager.Connection.Active";
constexpr guint32 kActivated = 2;  // NM_ACTIVE_CONNECTION_STATE_ACTIVATED
// Applies to each call separately. The connection calls run side by side after the first one, so
// once the bus is known a links query takes at most about two timeouts, ten seconds.
constexpr int kCallTimeoutMs = 5000;

bool isCellular(std::string_view type) {
    return type == "gsm" || type == "cdma";
}

// Matches NetworkManager's type names exactly, so an activated "vpn" or "bridge" connection does
// not count as a local link by itself.
bool isLocal(std::string_view type) {
    return type == "802-11-wireless" || type == "802-3-ethernet";
}

}  // namespace

// One links query on its way: what it has learnt and how many answers it still waits for.
struct DBusNetworkLinks::LinksQuery {
    // May dangle once the cancellable is cancelled, so it is used only after that check.
    DBusNetworkLinks* owner;
    // A reference of the query's own: it must still be readable after the owner has been
    // destroyed.
    GRefPtr<GCancellable> cancellable;
    GRefPtr<GDBusConnection> bus;
    NetworkLinksCallback done;
    NetworkLinkState state;
    int waiting = 0;

    // Ends the query and frees it, so callers must return at once. The callback and the result are
    // moved to the stack first, because the callback runs last and may destroy the owner or start
    // another query.
    void finish() {
        auto callback = std::move(done);
        NetworkLinkState result = state;
        delete this;
        if (callback) {
            callback(result);
        }
    }
};

DBusNetworkLinks::DBusNetworkLinks(GDBusConnection* bus, LocationProvider* location)
    : bus_(bus ? retainGRef(bus) : GRefPtr<GDBusConnection>()),
      location_(location),
      cancellable_(adoptGRef(g_cancellable_new())) {}

DBusNetworkLinks::~DBusNetworkLinks() {
    // The pending operations still complete afterwards; their callbacks see the cancelled state
    // and free their own data without calling anyone.
    g_cancellable_cancel(cancellable_.get());
}

void DBusNetworkLinks::queryLinks(NetworkLinksCallback done) {
    // From here the query belongs to its callbacks. It is freed exactly once, either by finish()
    // or by the callback that finds the cancellable cancelled.
    auto* query = new LinksQuery{this, cancellable_, bus_, std::move(done), {}, 0};
    if (query->bus) {
        askNetworkManager(query);
        return;
    }
    withBus(query);
}

void DBusNetworkLinks::withBus(LinksQuery* query) {
    g_bus_get(
        G_BUS_TYPE_SYSTEM, cancellable_.get(),
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* query = static_cast<LinksQuery*>(data);
            GErrorOut error;
            GRefPtr<GDBusConnection> bus = adoptGRef(g_bus_get_finish(result, error.out()));
            // Tested on the cancellable, whatever the call returned, because the lines below reach
            // into the owner.
            if (g_cancellable_is_cancelled(query->cancellable.get())) {
                delete query;
                return;
            }
            if (!bus) {
                answerWithoutNetworkManager(query);
                return;
            }
            // Kept for later queries, which then skip this lookup. Without a bus the field stays
            // empty and the next query tries again.
            query->owner->bus_ = bus;
            query->bus = bus;
            askNetworkManager(query);
        },
        query);
}

// Fallback for a missing bus and for a failed or timed-out properties call. The monitor is GIO's
// shared instance and is not owned here, so it is not released.
void DBusNetworkLinks::answerWithoutNetworkManager(LinksQuery* query) {
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    query->state.wifiOrWired = monitor && g_network_monitor_get_network_available(monitor);
    query->state.primaryCellular = false;
    query->finish();
}

// Static, because it works from the query alone. GetAll brings the primary type and the list of
// active connections in one round trip; without auto-start, a NetworkManager that is not running
// makes the call fail and leads to the fallback.
void DBusNetworkLinks::askNetworkManager(LinksQuery* query) {
    g_dbus_connection_call(
        query->bus.get(), kNetworkManager, kNetworkManagerPath, "org.freedesktop.DBus.Properties",
        "GetAll", g_variant_new("(s)", kNetworkManager), G_VARIANT_TYPE("(a{sv})"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, query->cancellable.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* query = static_cast<LinksQuery*>(data);
            GErrorOut error;
            GUniquePtr<GVariant> reply(
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
            if (g_cancellable_is_cancelled(query->cancellable.get())) {
                delete query;
                return;
            }
            if (!reply) {
                answerWithoutNetworkManager(query);
                return;
            }
            GUniquePtr<GVariant> properties(g_variant_get_child_value(reply.get(), 0));
            // The "&s" format borrows the string from the properties, which must therefore outlive
            // its use. A missing key or one of another type makes the lookup fail and leaves the
            // state unchanged.
            const char* primaryType = nullptr;
            if (g_variant_lookup(properties.get(), "PrimaryConnectionType", "&s", &primaryType)) {
                query->state.primaryCellular = isCellular(primaryType);
            }
            GVariantIter* active = nullptr;
            if (!g_variant_lookup(properties.get(), "ActiveConnections", "ao", &active)) {
                query->finish();
                return;
            }
            const char* path = nullptr;
            // With two active connections the count goes 1, 2, 3, drops to 2 after the loop, and
            // the second reply brings it to 0. With none it goes from 1 to 0 after the loop, so
            // the query still gets its answer.
            query->waiting = 1;  // held while the calls go out
            while (g_variant_iter_next(active, "&o", &path)) {
                ++query->waiting;
                g_dbus_connection_call(
                    query->bus.get(), kNetworkManager, path, "org.freedesktop.DBus.Properties",
                    "GetAll", g_variant_new("(s)", kActiveConnection), G_VARIANT_TYPE("(a{sv})"),
                    G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, query->cancellable.get(),
                    [](GObject* source, GAsyncResult* result, gpointer data) {
                        auto* query = static_cast<LinksQuery*>(data);
                        GErrorOut error;
                        GUniquePtr<GVariant> reply(g_dbus_connection_call_finish(
                            G_DBUS_CONNECTION(source), result, error.out()));
                        // A connection that fails to answer, perhaps because it has just gone
                        // away, adds nothing but is still counted below. The flag is only ever
                        // raised here, so the order of the replies does not matter.
                        if (reply) {
                            GUniquePtr<GVariant> connection(
                                g_variant_get_child_value(reply.get(), 0));
                            const char* type = nullptr;
                            guint32 state = 0;
                            if (g_variant_lookup(connection.get(), "Type", "&s", &type) &&
                                g_variant_lookup(connection.get(), "State", "u", &state) &&
                                state == kActivated && isLocal(type)) {
                                query->state.wifiOrWired = true;
                            }
                        }
                        if (--query->waiting == 0) {
                            // Cancelled calls also arrive here one by one. The query may be freed
                            // only by the last of them, since the others still hold its pointer.
                            if (g_cancellable_is_cancelled(query->cancellable.get())) {
                                delete query;
                            } else {
                                query->finish();
                            }
                        }
                    },
                    query);
            }
            g_variant_iter_free(active);
            if (--query->waiting == 0) {
                query->finish();
            }
        },
        query);
}

void DBusNetworkLinks::queryLocationSource(LocationSourceCallback done) {
    if (location_) {
        location_->querySource(std::move(done));
        return;
    }
    // Answers never arrive inside the question.
    runSoon(
        [done = std::move(done)] {
            if (done) {
                done(false);
            }
        },
        G_PRIORITY_DEFAULT, nullptr);
}

}  // namespace tessera::gtk
