/*
 * Hands a mail draft to the desktop portal over D-Bus without blocking. composeMail packs what the
 * work needs into a heap Request and fetches the session bus if none was given; compose then
 * builds the options and sends the call. The Request travels as the callbacks' user data and is
 * freed once, by finish or on cancellation, so neither callback has to touch the composer.
 */
#include "backends/gtk/PortalMailComposer.h"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "util/Log.h"

namespace tessera::gtk {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kEmail = "org.freedesktop.portal.Email";

}  // namespace

// One draft on its way to the portal: the call's own state, freed by its last completion.
// The composer's cancellable goes along for the second call.
struct PortalMailComposer::Request {
    // A reference of its own lets compose pass the cancellable on without reaching back to the
    // composer.
    GRefPtr<GCancellable> cancellable;
    GRefPtr<GDBusConnection> bus;
    MailDraft draft;
    MailComposerCallback done;

    // Frees the request before calling back, so the callback is moved to a local first; the caller
    // must not use the request afterwards.
    void finish(bool handedOver) {
        auto callback = std::move(done);
        delete this;
        if (callback) {
            callback(handedOver);
        }
    }
};

PortalMailComposer::PortalMailComposer(GDBusConnection* bus)
    : bus_(bus ? retainGRef(bus) : GRefPtr<GDBusConnection>()) {}

PortalMailComposer::~PortalMailComposer() = default;

void PortalMailComposer::composeMail(const MailDraft& draft, MailComposerCallback done) {
    auto* request = new Request{retainGRef(cancellable_.get()), bus_, draft, std::move(done)};
    if (request->bus) {
        compose(request);
        return;
    }
    g_bus_get(
        G_BUS_TYPE_SESSION, cancellable_.get(),
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* request = static_cast<Request*>(data);
            GErrorOut error;
            GRefPtr<GDBusConnection> bus = adoptGRef(g_bus_get_finish(result, error.out()));
            // Cancellation also yields no bus, so it is checked first: the request is dropped and
            // its callback is not called, whereas another failure answers false.
            if (wasCancelled(error.get())) {
                delete request;
                return;
            }
            if (!bus) {
                request->finish(false);
                return;
            }
            // The bus is kept for this request only; bus_ stays empty, and the next draft asks for
            // the bus again.
            request->bus = bus;
            compose(request);
        },
        request);
}

void PortalMailComposer::compose(Request* request) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    // The whole receiver text is one address, as the page wrote it.
    g_variant_builder_add(&options, "{sv}", "address",
                          g_variant_new_string(request->draft.address.c_str()));
    g_variant_builder_add(&options, "{sv}", "subject",
                          g_variant_new_string(request->draft.subject.c_str()));
    g_variant_builder_add(&options, "{sv}", "body",
                          g_variant_new_string(request->draft.body.c_str()));
    GRefPtr<GUnixFDList> fds = adoptGRef(g_unix_fd_list_new());
    if (request->draft.attachmentPath) {
        // The path was confined already; a link put there since is not followed.
        int fd = open(request->draft.attachmentPath->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            GErrorOut error;
            // Appending duplicates the descriptor, so ours is closed whether or not that worked.
            // The result is a position in the list: this first file gets 0, whatever number open
            // returned.
            int index = g_unix_fd_list_append(fds.get(), fd, error.out());
            close(fd);
            if (index >= 0) {
                GVariantBuilder handles;
                // An array with one handle, the list position; the descriptor itself travels
                // beside the message in fds.
                g_variant_builder_init(&handles, G_VARIANT_TYPE("ah"));
                g_variant_builder_add(&handles, "h", index);
                g_variant_builder_add(&options, "{sv}", "attachment_fds",
                                      g_variant_builder_end(&handles));
            }
        } else {
            consoleLog("uexEmail: the attachment cannot be read; the mail goes without it");
        }
    }
    // The call holds its own reference to fds, so the local one may go when this function returns.
    // A reply of another type than (o) counts as an error.
    g_dbus_connection_call_with_unix_fd_list(
        request->bus.get(), kPortal, kPortalPath, kEmail, "ComposeEmail",
        g_variant_new("(sa{sv})", "", &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
        // The portal answers with its request at once and asks the user afterwards.
        -1, fds.get(), request->cancellable.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* request = static_cast<Request*>(data);
            GErrorOut error;
            GUniquePtr<GVariant> reply(g_dbus_connection_call_with_unix_fd_list_finish(
                G_DBUS_CONNECTION(source), nullptr, result, error.out()));
            if (wasCancelled(error.get())) {
                delete request;
                return;
            }
            if (!reply) {
                consoleLog(std::string("uexEmail: the mail portal did not take the draft: ") +
                           error.message());
            }
            // True means that the portal accepted the request, not that the user sent the mail.
            request->finish(static_cast<bool>(reply));
        },
        request);
}

}  // namespace tessera::gtk
