#include "backends/gtk/CameraPortal.h"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <utility>

#include "util/Log.h"

namespace tessera::gtk {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kCamera = "org.freedesktop.portal.Camera";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
constexpr int kTimeoutMs = 2000;

}  // namespace

bool CameraPortal::cameraPresent() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) {
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kCamera, "IsCameraPresent"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr);
    bool present = false;
    if (reply) {
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        present =
            g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return present;
}

CameraPortal::CameraPortal(std::function<void(int fd)> done) : done_(std::move(done)) {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    cancellable_ = g_cancellable_new();
    if (!bus_) {
        noBus_ = OwnedSource::idle([this] { finish(-1); }, G_PRIORITY_DEFAULT);
        return;
    }
    // The request's path is known before the call, so its answer cannot be missed: the
    // portal may answer before it replies.
    std::string sender = g_dbus_connection_get_unique_name(bus_) + 1;
    for (char& c : sender) {
        if (c == '.') {
            c = '_';
        }
    }
    gchar* token = g_strdup_printf("tessera%u", g_random_int());
    std::string request = std::string(kPortalPath) + "/request/" + sender + "/" + token;
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, kPortal, kRequest, "Response", request.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &CameraPortal::onResponse, this, nullptr);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
    g_free(token);
    g_dbus_connection_call(bus_, kPortal, kPortalPath, kCamera, "AccessCamera",
                           g_variant_new("(a{sv})", &options), G_VARIANT_TYPE("(o)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, &CameraPortal::onAccessCalled,
                           this);
}

CameraPortal::~CameraPortal() {
    done_ = nullptr;
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    if (bus_) {
        if (subscription_) {
            g_dbus_connection_signal_unsubscribe(bus_, subscription_);
        }
        g_object_unref(bus_);
    }
}

void CameraPortal::onAccessCalled(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) {
        g_variant_unref(reply);
        return;  // the answer comes as the request's Response
    }
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (!cancelled) {
        consoleLog(std::string("the camera portal refused the request: ") + error->message);
        static_cast<CameraPortal*>(data)->finish(-1);
    }
    g_error_free(error);
}

void CameraPortal::onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar*, GVariant* parameters, gpointer data) {
    auto* self = static_cast<CameraPortal*>(data);
    guint32 response = 2;
    g_variant_get(parameters, "(u@a{sv})", &response, nullptr);
    self->finish(response == 0 ? self->openRemote() : -1);
}

int CameraPortal::openRemote() {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    GUnixFDList* fds = nullptr;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus_, kPortal, kPortalPath, kCamera, "OpenPipeWireRemote",
        g_variant_new("(a{sv})", &options), G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE,
        kTimeoutMs, nullptr, &fds, nullptr, &error);
    int fd = -1;
    if (reply) {
        gint32 index = -1;
        g_variant_get(reply, "(h)", &index);
        if (fds) {
            fd = g_unix_fd_list_get(fds, index, nullptr);
        }
        g_variant_unref(reply);
    } else {
        consoleLog(std::string("the camera portal gave no PipeWire remote: ") + error->message);
        g_error_free(error);
    }
    if (fds) {
        g_object_unref(fds);
    }
    return fd;
}

void CameraPortal::finish(int fd) {
    if (subscription_) {
        g_dbus_connection_signal_unsubscribe(bus_, subscription_);
        subscription_ = 0;
    }
    if (std::function<void(int)> done = std::exchange(done_, nullptr)) {
        done(fd);
    } else if (fd >= 0) {
        close(fd);
    }
}

}  // namespace tessera::gtk
