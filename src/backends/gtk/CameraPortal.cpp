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
    GRefPtr<GDBusConnection> bus = adoptGRef(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) {
        return false;
    }
    GUniquePtr<GVariant> reply(g_dbus_connection_call_sync(
        bus.get(), kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kCamera, "IsCameraPresent"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr));
    if (!reply) {
        return false;
    }
    GVariant* raw = nullptr;
    g_variant_get(reply.get(), "(v)", &raw);
    GUniquePtr<GVariant> value(raw);
    return g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) &&
           g_variant_get_boolean(value.get());
}

CameraPortal::CameraPortal(std::function<void(int fd)> done)
    : done_(std::move(done)),
      bus_(adoptGRef(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr))) {
    if (!bus_) {
        noBus_ = OwnedSource::idle([this] { finish(-1); }, G_PRIORITY_DEFAULT);
        return;
    }
    // The request's path is known before the call, so its answer cannot be missed: the
    // portal may answer before it replies.
    std::string sender = g_dbus_connection_get_unique_name(bus_.get()) + 1;
    for (char& c : sender) {
        if (c == '.') {
            c = '_';
        }
    }
    GUniqueString token(g_strdup_printf("tessera%u", g_random_int()));
    std::string request = std::string(kPortalPath) + "/request/" + sender + "/" + token.get();
    response_ = DBusSubscription::subscribe(bus_.get(), kPortal, kRequest, "Response",
                                            request.c_str(), &CameraPortal::onResponse, this);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.get()));
    g_dbus_connection_call(bus_.get(), kPortal, kPortalPath, kCamera, "AccessCamera",
                           g_variant_new("(a{sv})", &options), G_VARIANT_TYPE("(o)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
                           &CameraPortal::onAccessCalled, this);
}

void CameraPortal::onAccessCalled(GObject* source, GAsyncResult* result, gpointer data) {
    GErrorOut error;
    GUniquePtr<GVariant> reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    auto* self = completionOwner<CameraPortal>(data, error.get());
    if (reply || !self) {
        return;  // the answer comes as the request's Response
    }
    consoleLog(std::string("the camera portal refused the request: ") + error.message());
    self->finish(-1);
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
    GUnixFDList* fdList = nullptr;
    GErrorOut error;
    GUniquePtr<GVariant> reply(g_dbus_connection_call_with_unix_fd_list_sync(
        bus_.get(), kPortal, kPortalPath, kCamera, "OpenPipeWireRemote",
        g_variant_new("(a{sv})", &options), G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE,
        kTimeoutMs, nullptr, &fdList, nullptr, error.out()));
    GRefPtr<GUnixFDList> fds = adoptGRef(fdList);
    if (!reply) {
        consoleLog(std::string("the camera portal gave no PipeWire remote: ") + error.message());
        return -1;
    }
    gint32 index = -1;
    g_variant_get(reply.get(), "(h)", &index);
    return fds ? g_unix_fd_list_get(fds.get(), index, nullptr) : -1;
}

void CameraPortal::finish(int fd) {
    response_.cancel();
    if (std::function<void(int)> done = std::exchange(done_, nullptr)) {
        done(fd);
    } else if (fd >= 0) {
        close(fd);
    }
}

}  // namespace tessera::gtk
