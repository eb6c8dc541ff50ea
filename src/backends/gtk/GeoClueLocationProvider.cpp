/*
 * Delivers location fixes over D-Bus, from the desktop portal where it answers and from GeoClue
 * otherwise. startUpdates creates a GeoClueWatch, which tries the portal first and falls back only
 * while no portal session exists; fixes from both roads end in report and failures in fail.
 * Destroying the watch stops the updates. querySource asks the same two services, in the same
 * order, whether a source is there. Calls go through callAsync, whose cancellable keeps late
 * replies away from objects that have gone.
 */
#include "backends/gtk/GeoClueLocationProvider.h"
#include "util/GLibLifetime.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessera::gtk {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kPortalLocation = "org.freedesktop.portal.Location";
constexpr const char* kGeoClueName = "org.freedesktop.GeoClue2";
constexpr const char* kGeoClueManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* kGeoClueManager = "org.freedesktop.GeoClue2.Manager";
constexpr const char* kGeoClueClient = "org.freedesktop.GeoClue2.Client";
constexpr const char* kGeoClueLocation = "org.freedesktop.GeoClue2.Location";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// GeoClue's GCLUE_ACCURACY_LEVEL_EXACT, the portal's EXACT: within ten metres.
constexpr guint32 kGeoClueExact = 8;
constexpr guint32 kPortalExact = 5;

using Reply = std::function<void(GVariant* reply)>;

// One asynchronous D-Bus call whose reply (null on an error) reaches `done` unless the
// cancellable was cancelled first.
void callAsync(GDBusConnection* bus, const char* name, const char* path, const char* interface,
               const char* method, GVariant* parameters, GCancellable* cancellable, Reply done) {
    // Travels with the call and holds its own reference to the cancellable, which can therefore
    // still be asked after the caller has been destroyed.
    struct Call {
        GRefPtr<GCancellable> cancellable;
        Reply done;
    };
    // Gives up after ten seconds. Without auto-start, a service that isn't running yields an
    // error, which arrives as a null reply.
    g_dbus_connection_call(
        bus, name, path, interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
        10000, cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes the Call back from GIO, so it is freed on each way out, the cancelled one
            // included.
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            GErrorOut error;
            GUniquePtr<GVariant> reply(
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
            // The cancellable is tested, not the error: a cancel can come after the reply has
            // arrived but before this callback runs. The call would then look successful while the
            // object captured by done no longer exists.
            if (g_cancellable_is_cancelled(call->cancellable.get())) {
                return;
            }
            // The reply is freed once done returns, so strings borrowed from it must be copied if
            // they are needed later.
            call->done(reply.get());
        },
        new Call{retainGRef(cancellable), std::move(done)});
}

// Gives no value for a null dictionary, a missing key or an entry that isn't a double.
std::optional<double> doubleIn(GVariant* dictionary, const char* key) {
    double value = 0;
    if (dictionary && g_variant_lookup(dictionary, key, "d", &value)) {
        return value;
    }
    return std::nullopt;
}

// One location session: the portal's, or a GeoClue client.
class GeoClueWatch final : public LocationUpdates {
  public:
    GeoClueWatch(std::string desktopId, GDBusConnection* session, GDBusConnection* system,
                 LocationCallbacks callbacks)
        : desktopId_(std::move(desktopId)),
          session_(retainGRef(session)),
          system_(retainGRef(system)),
          callbacks_(std::move(callbacks)),
          cancellable_(adoptGRef(g_cancellable_new())) {
        // Answers never come inside the call that starts the watch.
        runSoon([cancellable = cancellable_, this] {
            if (!g_cancellable_is_cancelled(cancellable.get())) {
                startPortal();
            }
        });
    }

    ~GeoClueWatch() override {
        // Comes first, so that replies still under way are dropped from now on. The signal
        // subscriptions carry a raw this pointer and have to be removed as well.
        g_cancellable_cancel(cancellable_.get());
        for (guint subscription : subscriptions_) {
            g_dbus_connection_signal_unsubscribe(signalBus_.get(), subscription);
        }
        // Ends the session or the client; nobody waits for the answer.
        if (!portalSession_.empty() && session_) {
            g_dbus_connection_call(session_.get(), kPortalName, portalSession_.c_str(),
                                   "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
                                   G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
        }
        if (!clientPath_.empty() && system_) {
            g_dbus_connection_call(system_.get(), kGeoClueName, clientPath_.c_str(), kGeoClueClient,
                                   "Stop", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                   nullptr, nullptr);
        }
    }

  private:
    // --- The portal ---------------------------------------------------------------
    void startPortal() {
        // With no session bus there is no portal to ask, so GeoClue is next.
        if (!session_) {
            startGeoClue();
            return;
        }
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        // A token of its own per session: a closing session keeps its object path a while.
        static unsigned sessions = 0;
        // The counter is shared by all watches of the process: the first gets tessera_location_1,
        // the next tessera_location_2.
        const std::string token = "tessera_location_" + std::to_string(++sessions);
        g_variant_builder_add(&options, "{sv}", "session_handle_token",
                              g_variant_new_string(token.c_str()));
        g_variant_builder_add(&options, "{sv}", "distance-threshold", g_variant_new_uint32(0));
        g_variant_builder_add(&options, "{sv}", "accuracy", g_variant_new_uint32(kPortalExact));
        callAsync(session_.get(), kPortalName, kPortalPath, kPortalLocation, "CreateSession",
                  g_variant_new("(a{sv})", &options), cancellable_.get(), [this](GVariant* reply) {
                      if (!reply) {
                          // No portal, or one without the Location interface.
                          startGeoClue();
                          return;
                      }
                      // handle points into the reply. The member takes a copy, which
                      // onPortalLocation compares against and the destructor closes.
                      const char* handle = nullptr;
                      g_variant_get(reply, "(&o)", &handle);
                      portalSession_ = handle;
                      // Subscribed before Start is called, so that the first location cannot slip
                      // past.
                      listen(session_.get(), kPortalName, kPortalLocation, "LocationUpdated",
                             kPortalPath, &GeoClueWatch::onPortalLocation);
                      GVariantBuilder start;
                      g_variant_builder_init(&start, G_VARIANT_TYPE_VARDICT);
                      callAsync(session_.get(), kPortalName, kPortalPath, kPortalLocation, "Start",
                                g_variant_new("(osa{sv})", handle, "", &start), cancellable_.get(),
                                [this](GVariant* started) {
                                    // Once a session exists there is no way back to GeoClue: a
                                    // failed start is reported as a failure of the watch.
                                    if (!started) {
                                        fail();
                                        return;
                                    }
                                    // The user's answer comes as the request's Response.
                                    const char* request = nullptr;
                                    g_variant_get(started, "(&o)", &request);
                                    listen(session_.get(), kPortalName,
                                           "org.freedesktop.portal.Request", "Response", request,
                                           &GeoClueWatch::onPortalResponse);
                                });
                  });
    }

    static void onPortalLocation(GDBusConnection*, const char*, const char*, const char*,
                                 const char*, GVariant* parameters, gpointer data) {
        auto* self = static_cast<GeoClueWatch*>(data);
        const char* session = nullptr;
        GVariant* location = nullptr;
        // The @ format hands out a new reference to the dictionary, which owned releases; the
        // session string is only borrowed from the parameters.
        g_variant_get(parameters, "(&o@a{sv})", &session, &location);
        GUniquePtr<GVariant> owned(location);
        // The signal comes from the portal's one common object path, so updates for another watch
        // on the same connection arrive here too. The session handle tells them apart.
        if (self->portalSession_ != session) {
            return;
        }
        self->report(location);
    }

    // Anything but 0 is a refusal (1) or a failure (2).
    static void onPortalResponse(GDBusConnection*, const char*, const char*, const char*,
                                 const char*, GVariant* parameters, gpointer data) {
        guint32 response = 2;
        g_variant_get(parameters, "(u@a{sv})", &response, nullptr);
        // On 0 there is nothing to do, because the fixes come in through onPortalLocation.
        if (response != 0) {
            static_cast<GeoClueWatch*>(data)->fail();
        }
    }

    // --- GeoClue ------------------------------------------------------------------
    void startGeoClue() {
        // GeoClue is the last road, so a missing system bus means failure.
        if (!system_) {
            fail();
            return;
        }
        callAsync(system_.get(), kGeoClueName, kGeoClueManagerPath, kGeoClueManager, "GetClient",
                  nullptr, cancellable_.get(), [this](GVariant* reply) {
                      if (!reply) {
                          fail();
                          return;
                      }
                      const char* client = nullptr;
                      g_variant_get(reply, "(&o)", &client);
                      // Copied because the reply goes away; later calls address the client by this
                      // path, and the destructor uses it for Stop.
                      clientPath_ = client;
                      setClientProperty("DesktopId", g_variant_new_string(desktopId_.c_str()));
                      setClientProperty("DistanceThreshold", g_variant_new_uint32(0));
                      setClientProperty("RequestedAccuracyLevel",
                                        g_variant_new_uint32(kGeoClueExact));
                      // Listens on this client's own path before Start, so an early fix is not
                      // lost and no session comparison is needed as with the portal.
                      listen(system_.get(), kGeoClueName, kGeoClueClient, "LocationUpdated",
                             clientPath_.c_str(), &GeoClueWatch::onGeoClueLocation);
                      // Calls on one connection are handled in order: the properties are
                      // set before the client starts.
                      callAsync(system_.get(), kGeoClueName, clientPath_.c_str(), kGeoClueClient,
                                "Start", nullptr, cancellable_.get(), [this](GVariant* started) {
                                    // The reply to Start only shows whether the client is running;
                                    // fixes arrive as signals.
                                    if (!started) {
                                        fail();
                                    }
                                });
                  });
    }

    // Wraps the value in the variant that the standard Set method expects. The reply is ignored,
    // so a property that is refused doesn't end the watch.
    void setClientProperty(const char* name, GVariant* value) {
        callAsync(system_.get(), kGeoClueName, clientPath_.c_str(), kProperties, "Set",
                  g_variant_new("(ssv)", kGeoClueClient, name, value), cancellable_.get(),
                  [](GVariant*) {});
    }

    static void onGeoClueLocation(GDBusConnection*, const char*, const char*, const char*,
                                  const char*, GVariant* parameters, gpointer data) {
        auto* self = static_cast<GeoClueWatch*>(data);
        const char* newPath = nullptr;
        // The signal carries the old and the new location as object paths, not as coordinates. The
        // old one is skipped, and the new one is read with a call of its own.
        g_variant_get(parameters, "(&o&o)", nullptr, &newPath);
        callAsync(self->system_.get(), kGeoClueName, newPath, kProperties, "GetAll",
                  g_variant_new("(s)", kGeoClueLocation), self->cancellable_.get(),
                  [self](GVariant* reply) {
                      // Only this fix is lost; the watch stays alive and waits for the next
                      // signal.
                      if (!reply) {
                          return;
                      }
                      GVariant* properties = nullptr;
                      // As with the portal, this is a new reference that has to be released after
                      // report has read it.
                      g_variant_get(reply, "(@a{sv})", &properties);
                      GUniquePtr<GVariant> owned(properties);
                      self->report(properties);
                  });
    }

    // --- Both ---------------------------------------------------------------------
    void listen(GDBusConnection* bus, const char* sender, const char* interface, const char* member,
                const char* path, GDBusSignalCallback callback) {
        // One field is enough for all subscriptions: the portal road listens on the session bus
        // only and the GeoClue road on the system bus only, and a watch never listens on both. The
        // destructor relies on this when it unsubscribes.
        signalBus_ = retainGRef(bus);
        subscriptions_.push_back(
            g_dbus_connection_signal_subscribe(bus, sender, interface, member, path, nullptr,
                                               G_DBUS_SIGNAL_FLAGS_NONE, callback, this, nullptr));
    }

    void report(GVariant* location) {
        // Both services use the same key names, so one function reads either dictionary. A fix
        // that lacks one of the coordinates is dropped whole.
        std::optional<double> latitude = doubleIn(location, "Latitude");
        std::optional<double> longitude = doubleIn(location, "Longitude");
        if (latitude && longitude && callbacks_.updated) {
            callbacks_.updated(LocationFix{*latitude, *longitude});
        }
    }

    void fail() {
        // A watch reports failure once at most. The flag is set before the callback runs, so a
        // failure raised from inside it stays silent too.
        if (failed_) {
            return;
        }
        failed_ = true;
        if (callbacks_.failed) {
            callbacks_.failed();
        }
    }

    std::string desktopId_;
    GRefPtr<GDBusConnection> session_;
    GRefPtr<GDBusConnection> system_;
    LocationCallbacks callbacks_;
    // Held by reference count because pending calls and the deferred start keep references that
    // outlast the watch.
    GRefPtr<GCancellable> cancellable_;
    GRefPtr<GDBusConnection> signalBus_;
    std::vector<guint> subscriptions_;
    // Empty until the portal has created a session; the destructor takes a filled path as the sign
    // that there is something to close.
    std::string portalSession_;
    std::string clientPath_;
    bool failed_ = false;
};

}  // namespace

GeoClueLocationProvider::GeoClueLocationProvider(std::string desktopId, GDBusConnection* sessionBus,
                                                 GDBusConnection* systemBus)
    : desktopId_(std::move(desktopId)),
      sessionBus_(retainGRef(sessionBus)),
      systemBus_(retainGRef(systemBus)),
      cancellable_(adoptGRef(g_cancellable_new())) {}

GeoClueLocationProvider::~GeoClueLocationProvider() {
    // Stops the queries of querySource only. A running watch has a cancellable of its own and goes
    // on without the provider.
    g_cancellable_cancel(cancellable_.get());
}

GDBusConnection* GeoClueLocationProvider::bus(GBusType type) {
    GRefPtr<GDBusConnection>& held = type == G_BUS_TYPE_SESSION ? sessionBus_ : systemBus_;
    // A bus given to the constructor is used as it is; otherwise the lookup blocks until the bus
    // is connected or has failed. The returned pointer is borrowed from the member, so a caller
    // that needs it for longer takes a reference.
    if (!held) {
        // Looked up once; a bus that is not there stays null and that road is skipped.
        held = adoptGRef(g_bus_get_sync(type, nullptr, nullptr));
    }
    return held.get();
}

std::unique_ptr<LocationUpdates> GeoClueLocationProvider::startUpdates(
    LocationCallbacks callbacks) {
    return std::make_unique<GeoClueWatch>(desktopId_, bus(G_BUS_TYPE_SESSION),
                                          bus(G_BUS_TYPE_SYSTEM), std::move(callbacks));
}

void GeoClueLocationProvider::querySource(LocationAnswersCallback done) {
    // Shared because both the portal's reply and the GeoClue step hold the callback. Only one of
    // them calls it, so an answer is given once, or not at all if the provider is destroyed first.
    auto shared = std::make_shared<LocationAnswersCallback>(std::move(done));
    GDBusConnection* system = bus(G_BUS_TYPE_SYSTEM);
    auto askGeoClue = [system = retainGRef(system), cancellable = cancellable_, shared] {
        // Needed for the deferred run below, which does not pass through the check in callAsync.
        if (g_cancellable_is_cancelled(cancellable.get())) {
            return;
        }
        if (!system) {
            (*shared)(false);
            return;
        }
        // Any reply counts as yes, since it proves that the service is there; the accuracy level
        // inside is not looked at.
        callAsync(system.get(), kGeoClueName, kGeoClueManagerPath, kProperties, "Get",
                  g_variant_new("(ss)", kGeoClueManager, "AvailableAccuracyLevel"),
                  cancellable.get(), [shared](GVariant* reply) { (*shared)(reply != nullptr); });
    };
    GDBusConnection* session = bus(G_BUS_TYPE_SESSION);
    if (!session) {
        // Deferred so that done is not called before querySource has returned, even when neither
        // bus is there.
        runSoon(askGeoClue);
        return;
    }
    // Reading the version property shows whether the portal offers the Location interface. If it
    // does, the answer is true and GeoClue isn't asked.
    callAsync(session, kPortalName, kPortalPath, kProperties, "Get",
              g_variant_new("(ss)", kPortalLocation, "version"), cancellable_.get(),
              [shared, askGeoClue](GVariant* reply) {
                  if (reply) {
                      (*shared)(true);
                  } else {
                      askGeoClue();
                  }
              });
}

}  // namespace tessera::gtk
