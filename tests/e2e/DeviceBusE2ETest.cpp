// The device services against real peers on a private D-Bus: small stand-ins for
// NetworkManager, feedbackd and the mail portal that speak their interfaces, and gpsd's
// port on loopback.
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../servers/MainLoopDeadline.h"
#include "KeptEnvironment.h"
#include "TestFiles.h"
#include "backends/gtk/DBusNetworkLinks.h"
#include "backends/gtk/FeedbackdVibrator.h"
#include "backends/gtk/PortalMailComposer.h"
#include "util/GLibPtr.h"

namespace tessera {
namespace {

using testing::runLoopFor;
using testing::runLoopUntil;

// A private bus with a service connection and a client connection.
class PrivateBus {
  public:
    PrivateBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) {
        g_test_dbus_up(bus_);
        kept_.restore();
        service = connect();
        client = connect();
    }
    ~PrivateBus() {
        service.reset();
        client.reset();
        g_test_dbus_down(bus_);
        g_object_unref(bus_);
        kept_.restore();
    }

    // Owns the name on the service connection; true once the bus has granted it.
    bool own(const char* name) {
        GErrorOut error;
        GUniquePtr<GVariant> reply(g_dbus_connection_call_sync(
            service.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", name, 4u), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
        return static_cast<bool>(reply);
    }

    GRefPtr<GDBusConnection> service;
    GRefPtr<GDBusConnection> client;

  private:
    GRefPtr<GDBusConnection> connect() {
        GErrorOut error;
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            g_test_dbus_get_bus_address(bus_),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, error.out());
        EXPECT_TRUE(connection) << error.message();
        return adoptGRef(connection);
    }

    testing::KeptEnvironment kept_{{"DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}};
    GTestDBus* bus_;
};

// Objects of one service: each path serves one interface whose properties are the given
// variants and whose methods the handler answers.
class FakeService {
  public:
    using Method = std::function<GVariant*(const std::string& method, GVariant* parameters,
                                           GDBusMethodInvocation* invocation)>;

    FakeService(GDBusConnection* connection, const char* xml) : connection_(connection) {
        GErrorOut error;
        info_ = g_dbus_node_info_new_for_xml(xml, error.out());
        EXPECT_TRUE(info_) << error.message();
    }
    ~FakeService() {
        for (guint id : registrations_) {
            g_dbus_connection_unregister_object(connection_, id);
        }
        g_dbus_node_info_unref(info_);
    }

    void serve(const std::string& path, const std::string& interface,
               std::map<std::string, GVariant*> properties, Method method = nullptr) {
        auto object = std::make_unique<Object>();
        for (auto& [name, value] : properties) {
            object->properties[name] = g_variant_ref_sink(value);
        }
        object->method = std::move(method);
        static const GDBusInterfaceVTable vtable = {
            [](GDBusConnection*, const char*, const char*, const char*, const char* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
                auto* object = static_cast<Object*>(data);
                GVariant* reply =
                    object->method ? object->method(method, parameters, invocation) : nullptr;
                g_dbus_method_invocation_return_value(invocation, reply);
            },
            [](GDBusConnection*, const char*, const char*, const char*, const char* property,
               GError**, gpointer data) -> GVariant* {
                auto* object = static_cast<Object*>(data);
                auto found = object->properties.find(property);
                return found == object->properties.end() ? nullptr : g_variant_ref(found->second);
            },
            nullptr,
            {}};
        GErrorOut error;
        guint id = g_dbus_connection_register_object(
            connection_, path.c_str(), g_dbus_node_info_lookup_interface(info_, interface.c_str()),
            &vtable, object.get(), nullptr, error.out());
        EXPECT_NE(id, 0u) << error.message();
        registrations_.push_back(id);
        objects_.push_back(std::move(object));
    }

  private:
    struct Object {
        std::map<std::string, GVariant*> properties;
        Method method;
        ~Object() {
            for (auto& [name, value] : properties) {
                g_variant_unref(value);
            }
        }
    };

    GDBusConnection* connection_;
    GDBusNodeInfo* info_;
    std::vector<guint> registrations_;
    std::vector<std::unique_ptr<Object>> objects_;
};

constexpr const char* kNetworkManagerXml =
    "<node>"
    "<interface name='org.freedesktop.NetworkManager'>"
    "<property name='PrimaryConnectionType' type='s' access='read'/>"
    "<property name='ActiveConnections' type='ao' access='read'/>"
    "</interface>"
    "<interface name='org.freedesktop.NetworkManager.Connection.Active'>"
    "<property name='Type' type='s' access='read'/>"
    "<property name='State' type='u' access='read'/>"
    "</interface>"
    "</node>";

GVariant* objectPaths(const std::vector<const char*>& paths) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("ao"));
    for (const char* path : paths) {
        g_variant_builder_add(&builder, "o", path);
    }
    return g_variant_builder_end(&builder);
}

std::optional<NetworkLinkState> queryLinks(NetworkLinks& links) {
    std::optional<NetworkLinkState> answer;
    links.queryLinks([&](NetworkLinkState state) { answer = state; });
    EXPECT_TRUE(runLoopUntil([&] { return answer.has_value(); }));
    return answer;
}

TEST(DeviceBus, LinkFactsComeFromNetworkManager) {
    struct Case {
        const char* primary;
        std::vector<std::pair<const char*, guint32>> active;  // type, state
        bool wifiOrWired;
        bool primaryCellular;
    };
    const Case cases[] = {
        // Wi-Fi up, the modem off.
        {"802-11-wireless", {{"802-11-wireless", 2}}, true, false},
        // Only the modem, which carries the default route.
        {"gsm", {{"gsm", 2}}, false, true},
        // A wired link still coming up does not count; a VPN is no local link.
        {"vpn", {{"802-3-ethernet", 1}, {"vpn", 2}}, false, false},
        {"cdma", {{"802-3-ethernet", 2}, {"cdma", 2}}, true, true},
        {"", {}, false, false},
    };
    for (const Case& c : cases) {
        PrivateBus bus;
        FakeService networkManager(bus.service.get(), kNetworkManagerXml);
        std::vector<std::string> paths;
        for (size_t i = 0; i < c.active.size(); ++i) {
            paths.push_back("/org/freedesktop/NetworkManager/ActiveConnection/" +
                            std::to_string(i));
            networkManager.serve(paths.back(), "org.freedesktop.NetworkManager.Connection.Active",
                                 {{"Type", g_variant_new_string(c.active[i].first)},
                                  {"State", g_variant_new_uint32(c.active[i].second)}});
        }
        std::vector<const char*> pathTexts;
        for (const std::string& path : paths) {
            pathTexts.push_back(path.c_str());
        }
        networkManager.serve("/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager",
                             {{"PrimaryConnectionType", g_variant_new_string(c.primary)},
                              {"ActiveConnections", objectPaths(pathTexts)}});
        ASSERT_TRUE(bus.own("org.freedesktop.NetworkManager"));

        gtk::DBusNetworkLinks links(bus.client.get());
        std::optional<NetworkLinkState> state = queryLinks(links);
        ASSERT_TRUE(state) << c.primary;
        EXPECT_EQ(state->wifiOrWired, c.wifiOrWired) << c.primary;
        EXPECT_EQ(state->primaryCellular, c.primaryCellular) << c.primary;
    }
}

TEST(DeviceBus, TheLocationSourceAnswersWhenGpsdAcceptsAConnection) {
    GRefPtr<GSocketListener> gpsd = adoptGRef(g_socket_listener_new());
    guint16 port = g_socket_listener_add_any_inet_port(gpsd.get(), nullptr, nullptr);
    ASSERT_NE(port, 0);
    auto ask = [](NetworkLinks& links) {
        std::optional<bool> answer;
        links.queryLocationSource([&](bool answers) { answer = answers; });
        EXPECT_TRUE(runLoopUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    };
    gtk::DBusNetworkLinks listening(nullptr, "127.0.0.1:" + std::to_string(port));
    EXPECT_TRUE(ask(listening));
    g_socket_listener_close(gpsd.get());
    gtk::DBusNetworkLinks closed(nullptr, "127.0.0.1:" + std::to_string(port));
    EXPECT_FALSE(ask(closed));
    gtk::DBusNetworkLinks unconfigured(nullptr, std::nullopt);
    EXPECT_FALSE(ask(unconfigured));
}

TEST(DeviceBus, EachPulseIsOneFeedbackEvent) {
    PrivateBus bus;
    FakeService feedbackd(bus.service.get(),
                          "<node><interface name='org.sigxcpu.Feedback'>"
                          "<method name='TriggerFeedback'><arg type='s' direction='in'/>"
                          "<arg type='s' direction='in'/><arg type='a{sv}' direction='in'/>"
                          "<arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
                          "</interface></node>");
    std::vector<std::string> events;
    feedbackd.serve("/org/sigxcpu/Feedback", "org.sigxcpu.Feedback", {},
                    [&](const std::string& method, GVariant* parameters, GDBusMethodInvocation*) {
                        const char* app = nullptr;
                        const char* event = nullptr;
                        GVariant* hints = nullptr;
                        gint32 timeout = 0;
                        g_variant_get(parameters, "(&s&s@a{sv}i)", &app, &event, &hints, &timeout);
                        const char* profile = "";
                        g_variant_lookup(hints, "profile", "&s", &profile);
                        events.push_back(method + " " + app + " " + event + " " + profile);
                        g_variant_unref(hints);
                        return g_variant_new("(u)", static_cast<guint32>(events.size()));
                    });
    ASSERT_TRUE(bus.own("org.sigxcpu.Feedback"));
    gtk::FeedbackdVibrator vibrator("org.example.App", bus.client.get());
    vibrator.pulse();
    vibrator.pulse();
    vibrator.pulse();
    ASSERT_TRUE(runLoopUntil([&] { return events.size() >= 3; }));
    runLoopFor(std::chrono::milliseconds(200));
    EXPECT_EQ(events, std::vector<std::string>(
                          3, "TriggerFeedback org.example.App message-new-instant quiet"));
}

TEST(DeviceBus, TheMailPortalGetsTheDraftWithTheAttachmentAsAnOpenFile) {
    PrivateBus bus;
    testing::TempDir folder;
    testing::writeFile(folder / "report.txt", "numbers");
    FakeService portal(bus.service.get(),
                       "<node><interface name='org.freedesktop.portal.Email'>"
                       "<method name='ComposeEmail'><arg type='s' direction='in'/>"
                       "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
                       "</interface></node>");
    std::map<std::string, std::string> got;
    portal.serve("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Email", {},
                 [&](const std::string&, GVariant* parameters, GDBusMethodInvocation* invocation) {
                     GVariant* options = g_variant_get_child_value(parameters, 1);
                     for (const char* key : {"address", "subject", "body"}) {
                         const char* value = nullptr;
                         if (g_variant_lookup(options, key, "&s", &value)) {
                             got[key] = value;
                         }
                     }
                     GVariant* handles =
                         g_variant_lookup_value(options, "attachment_fds", G_VARIANT_TYPE("ah"));
                     GDBusMessage* message = g_dbus_method_invocation_get_message(invocation);
                     GUnixFDList* fds = g_dbus_message_get_unix_fd_list(message);
                     if (handles && fds && g_variant_n_children(handles) == 1) {
                         gint32 index = 0;
                         g_variant_get_child(handles, 0, "h", &index);
                         int fd = g_unix_fd_list_get(fds, index, nullptr);
                         char buffer[64] = {};
                         ssize_t n = read(fd, buffer, sizeof buffer - 1);
                         close(fd);
                         got["attachment"] = std::string(buffer, n > 0 ? n : 0);
                     }
                     if (handles) {
                         g_variant_unref(handles);
                     }
                     g_variant_unref(options);
                     return g_variant_new("(o)", "/org/freedesktop/portal/desktop/request/1/t");
                 });
    ASSERT_TRUE(bus.own("org.freedesktop.portal.Desktop"));

    gtk::PortalMailComposer composer(bus.client.get());
    std::optional<bool> handedOver;
    composer.composeMail(
        MailDraft{"a@x.org,b@x.org", "Hi", "Date:2026/01/02\r\nBody", folder / "report.txt"},
        [&](bool ok) { handedOver = ok; });
    ASSERT_TRUE(runLoopUntil([&] { return handedOver.has_value(); }));
    EXPECT_TRUE(*handedOver);
    EXPECT_EQ(got, (std::map<std::string, std::string>{{"address", "a@x.org,b@x.org"},
                                                       {"subject", "Hi"},
                                                       {"body", "Date:2026/01/02\r\nBody"},
                                                       {"attachment", "numbers"}}));
}

TEST(DeviceBus, WithoutTheMailPortalTheDraftIsNotHandedOver) {
    PrivateBus bus;
    gtk::PortalMailComposer composer(bus.client.get());
    std::optional<bool> handedOver;
    composer.composeMail(MailDraft{"a@x.org", "Hi", "Body", std::nullopt},
                         [&](bool ok) { handedOver = ok; });
    ASSERT_TRUE(runLoopUntil([&] { return handedOver.has_value(); }));
    EXPECT_FALSE(*handedOver);
}

// Last of the bus tests: GIO's network monitor, which answers here, keeps a connection to
// the session bus for the rest of the process, and a private bus taken down after it
// would wait for that connection in vain.
TEST(DeviceBus, WithoutNetworkManagerTheLinksAreNeverCellular) {
    PrivateBus bus;
    gtk::DBusNetworkLinks links(bus.client.get());
    std::optional<NetworkLinkState> state = queryLinks(links);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->primaryCellular);
}

}  // namespace
}  // namespace tessera
