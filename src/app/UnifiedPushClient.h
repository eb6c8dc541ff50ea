#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "util/GLibPtr.h"

namespace tessera {
class Defaults;
}

namespace tessera::app {

// Registers the application with the UnifiedPush distributor of the session bus and
// serves the connector interface it calls back: the endpoint it hands out becomes the
// device token, every message a push payload. Only the distributor registered with is
// heard, and only with this application's token. Destroying the client cancels the
// registration under way and withdraws the connector object.
class UnifiedPushClient {
  public:
    struct Handlers {
        std::function<void(const std::string& endpoint)> registered;
        std::function<void(const std::string& error)> failed;
        std::function<void(const std::string& payload)> message;
    };

    // `bus` is the application's connection (its name is the application id).
    UnifiedPushClient(GDBusConnection* bus, std::string applicationId, Defaults& defaults,
                      Handlers handlers);
    ~UnifiedPushClient();
    UnifiedPushClient(const UnifiedPushClient&) = delete;
    UnifiedPushClient& operator=(const UnifiedPushClient&) = delete;

    // Finds a distributor and registers; the answer comes through the handlers.
    void start();

  private:
    static void onNamesListed(GObject* source, GAsyncResult* result, gpointer data);
    static void onOwnerFound(GObject* source, GAsyncResult* result, gpointer data);
    static void onRegistered(GObject* source, GAsyncResult* result, gpointer data);
    static void onConnectorCall(GDBusConnection* connection, const gchar* sender, const gchar* path,
                                const gchar* interface, const gchar* method, GVariant* parameters,
                                GDBusMethodInvocation* invocation, gpointer data);
    void fail(const std::string& reason);
    std::string connectorToken();

    GRefPtr<GDBusConnection> bus_;
    std::string applicationId_;
    Defaults& defaults_;
    Handlers handlers_;
    GRefPtr<GCancellable> cancellable_;
    guint connectorId_ = 0;
    std::string distributor_;
    // The unique name of the distributor's connection: the only sender heard.
    std::string distributorOwner_;
};

}  // namespace tessera::app
