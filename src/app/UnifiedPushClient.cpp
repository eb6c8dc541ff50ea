/*
 * Registers the application with a UnifiedPush distributor over D-Bus and passes what it sends to
 * the handlers. start exports the connector object and then begins a chain of asynchronous calls,
 * each started by the callback before it: ListNames finds a distributor, GetNameOwner its unique
 * name, and Register asks for an endpoint. The endpoint and the messages come later, as calls to
 * onConnectorCall. The stored token links both directions: it is sent with Register and expected
 * back in each call. A step that fails ends the chain through the failed handler, and nothing is
 * retried here.
 */
#include "app/UnifiedPushClient.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/shell/UnifiedPush.h"
#include "util/Defaults.h"

namespace tessera::app {

namespace {

// GDBus checks incoming calls against these signatures and refuses others itself, so
// onConnectorCall can read its arguments by index without testing their types.
constexpr const char* kConnectorXml =
    "<node><interface name='org.unifiedpush.Connector1'>"
    "<method name='Message'><arg type='s' name='token' direction='in'/>"
    "<arg type='ay' name='message' direction='in'/>"
    "<arg type='s' name='messageIdentifier' direction='in'/></method>"
    "<method name='NewEndpoint'><arg type='s' name='token' direction='in'/>"
    "<arg type='s' name='endpoint' direction='in'/></method>"
    "<method name='Unregistered'><arg type='s' name='token' direction='in'/></method>"
    "</interface></node>";

// True when the call ended because its owner went: then nothing may be touched.
bool cancelled(const GError* error) {
    return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

}  // namespace

UnifiedPushClient::UnifiedPushClient(GDBusConnection* bus, std::string applicationId,
                                     Defaults& defaults, Handlers handlers)
    : bus_(retainGRef(bus)),
      applicationId_(std::move(applicationId)),
      defaults_(defaults),
      handlers_(std::move(handlers)),
      cancellable_(adoptGRef(g_cancellable_new())) {}

UnifiedPushClient::~UnifiedPushClient() {
    // A pending call still reports back after this, with the cancelled error, and its `data` then
    // points to a destroyed object; that is why the callbacks test for it before they use `data`.
    g_cancellable_cancel(cancellable_.get());
    if (connectorId_ != 0) {
        g_dbus_connection_unregister_object(bus_.get(), connectorId_);
    }
}

void UnifiedPushClient::start() {
    GErrorOut error;
    // The node info may go at the end of this function: the registration holds its own reference
    // to the interface.
    std::unique_ptr<GDBusNodeInfo, decltype(&g_dbus_node_info_unref)> node(
        g_dbus_node_info_new_for_xml(kConnectorXml, error.out()), &g_dbus_node_info_unref);
    static const GDBusInterfaceVTable vtable = {
        &UnifiedPushClient::onConnectorCall, nullptr, nullptr, {}};
    // Exported before a distributor is asked, so that the connector is there when an early
    // NewEndpoint call comes in.
    connectorId_ = node ? g_dbus_connection_register_object(bus_.get(), unifiedpush::kConnectorPath,
                                                            node->interfaces[0], &vtable, this,
                                                            nullptr, error.out())
                        : 0;
    if (connectorId_ == 0) {
        fail(std::string("cannot serve the push connector: ") + error.message());
        return;
    }
    g_dbus_connection_call(bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "ListNames", nullptr, G_VARIANT_TYPE("(as)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
                           &UnifiedPushClient::onNamesListed, this);
}

void UnifiedPushClient::onNamesListed(GObject* source, GAsyncResult* result, gpointer data) {
    GErrorOut error;
    GUniquePtr<GVariant> reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    if (cancelled(error.get())) {
        return;
    }
    auto* self = static_cast<UnifiedPushClient*>(data);
    std::vector<std::string> names;
    // A failed ListNames is not reported as such: the list stays empty and goes to
    // chooseDistributor like that.
    if (reply) {
        GVariantIter* iter = nullptr;
        const gchar* name = nullptr;
        g_variant_get(reply.get(), "(as)", &iter);
        while (g_variant_iter_loop(iter, "&s", &name)) {
            names.emplace_back(name);
        }
        g_variant_iter_free(iter);
    }
    std::optional<std::string> distributor = unifiedpush::chooseDistributor(std::move(names));
    if (!distributor) {
        self->fail("no UnifiedPush distributor on the session bus");
        return;
    }
    self->distributor_ = *distributor;
    // Calls arrive with the sender's unique name, such as ":1.42", not the well-known name chosen
    // here, so the unique one is needed to compare with.
    g_dbus_connection_call(self->bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "GetNameOwner",
                           g_variant_new("(s)", distributor->c_str()), G_VARIANT_TYPE("(s)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, self->cancellable_.get(),
                           &UnifiedPushClient::onOwnerFound, self);
}

void UnifiedPushClient::onOwnerFound(GObject* source, GAsyncResult* result, gpointer data) {
    GErrorOut error;
    GUniquePtr<GVariant> reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    if (cancelled(error.get())) {
        return;
    }
    auto* self = static_cast<UnifiedPushClient*>(data);
    if (!reply) {
        self->fail("the UnifiedPush distributor went away");
        return;
    }
    const gchar* owner = nullptr;
    g_variant_get(reply.get(), "(&s)", &owner);
    // Set before Register is sent: the distributor may call NewEndpoint before Register's reply is
    // handled, and onConnectorCall refuses everything while this is empty.
    self->distributorOwner_ = owner;
    const std::string token = self->connectorToken();
    g_dbus_connection_call(self->bus_.get(), self->distributor_.c_str(),
                           unifiedpush::kDistributorPath, unifiedpush::kDistributorInterface,
                           "Register",
                           g_variant_new("(sss)", self->applicationId_.c_str(), token.c_str(), ""),
                           G_VARIANT_TYPE("(ss)"), G_DBUS_CALL_FLAGS_NONE, -1,
                           self->cancellable_.get(), &UnifiedPushClient::onRegistered, self);
}

void UnifiedPushClient::onRegistered(GObject* source, GAsyncResult* result, gpointer data) {
    GErrorOut error;
    GUniquePtr<GVariant> reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    if (cancelled(error.get())) {
        return;
    }
    auto* self = static_cast<UnifiedPushClient*>(data);
    if (!reply) {
        self->fail(std::string("the UnifiedPush registration failed: ") + error.message());
        return;
    }
    const gchar* answer = nullptr;
    const gchar* reason = nullptr;
    g_variant_get(reply.get(), "(&s&s)", &answer, &reason);
    // A reply that arrived can still be a refusal; the second string says why, and when it is
    // empty the answer itself is shown.
    if (g_strcmp0(answer, unifiedpush::kRegistrationSucceeded) != 0) {
        self->fail(std::string("the UnifiedPush distributor refused the registration: ") +
                   (reason && *reason ? reason : answer));
    }
    // The endpoint comes with NewEndpoint.
}

void UnifiedPushClient::onConnectorCall(GDBusConnection*, const gchar* sender, const gchar*,
                                        const gchar*, const gchar* method, GVariant* parameters,
                                        GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<UnifiedPushClient*>(data);
    const gchar* token = nullptr;
    g_variant_get_child(parameters, 0, "&s", &token);
    // Only the distributor registered with, speaking for this application, is heard.
    if (self->distributorOwner_.empty() ||
        g_strcmp0(sender, self->distributorOwner_.c_str()) != 0 ||
        self->connectorToken() != token) {
        // An invocation must be answered exactly once, and each branch does so, here with an
        // error.
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED,
                                              "not the registered distributor");
        return;
    }
    const std::string name = method;
    if (name == "NewEndpoint") {
        const gchar* endpoint = nullptr;
        g_variant_get_child(parameters, 1, "&s", &endpoint);
        // Answered before the handler runs, so the distributor does not wait for what the handler
        // does.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (self->handlers_.registered) {
            self->handlers_.registered(endpoint);
        }
    } else if (name == "Message") {
        // `bytes` owns the data that `message` points into and has to stay until the copy is made.
        GUniquePtr<GVariant> bytes(g_variant_get_child_value(parameters, 1));
        gsize length = 0;
        const auto* message =
            static_cast<const char*>(g_variant_get_fixed_array(bytes.get(), &length, 1));
        // The length is passed on, so zero bytes inside a message survive. An empty array gives a
        // null pointer, which std::string must not be handed, hence the empty literal.
        const std::string payload(message ? message : "", length);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (self->handlers_.message) {
            self->handlers_.message(payload);
        }
    } else {
        // Unregistered: the endpoint no longer works; the stored token stays as the
        // last one the pages read, like a failed registration leaves it.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

void UnifiedPushClient::fail(const std::string& reason) {
    // A handler may be left empty, and calling an empty std::function throws.
    if (handlers_.failed) {
        handlers_.failed(reason);
    }
}

std::string UnifiedPushClient::connectorToken() {
    if (std::optional<std::string> stored = defaults_.string(unifiedpush::kTokenKey)) {
        return *stored;
    }
    // Random and made once, then stored: later runs send the same token, and onConnectorCall,
    // which reads it anew for each call, compares with what Register sent.
    GUniqueString uuid(g_uuid_string_random());
    const std::string token = uuid.get();
    (void)defaults_.setValue(unifiedpush::kTokenKey, token);
    return token;
}

}  // namespace tessera::app
