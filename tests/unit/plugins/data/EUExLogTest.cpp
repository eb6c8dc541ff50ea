#include "plugins/data/EUExLog.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "PluginHarness.h"
#include "widget/WWidget.h"

namespace tessera {
namespace {

// A log collector on the loopback interface: port 30050 when it is free, otherwise a
// port of the system's choosing that the plug-in is pointed at for the test.
class LoopbackCollector {
  public:
    LoopbackCollector() {
        socket_ = adoptGRef(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM,
                                         G_SOCKET_PROTOCOL_UDP, nullptr));
        EXPECT_TRUE(socket_);
        GRefPtr<GInetAddress> loopback =
            adoptGRef(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
        // Port 0 lets the system pick a free port, so the second round covers the case where 30050
        // is taken.
        for (uint16_t port : {EUExLog::kLogServerPort, uint16_t{0}}) {
            GRefPtr<GSocketAddress> address =
                adoptGRef(g_inet_socket_address_new(loopback.get(), port));
            if (g_socket_bind(socket_.get(), address.get(), FALSE, nullptr)) {
                break;
            }
        }
        GRefPtr<GSocketAddress> bound =
            adoptGRef(g_socket_get_local_address(socket_.get(), nullptr));
        EXPECT_TRUE(bound);
        // The number is read back from the socket, since after binding to 0 only the system knows
        // which port was given.
        EUExLog::setLogServerPort(
            g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get())));
    }
    // The port is static, so without this reset later tests would send to a port that is closed by
    // then.
    ~LoopbackCollector() { EUExLog::setLogServerPort(EUExLog::kLogServerPort); }

    // The next datagram, or no value when none arrives within the time.
    std::optional<std::string> receive(int milliseconds) {
        // GLib counts this time in microseconds: 300 ms becomes 300000. Widening before the
        // multiplication keeps large waits from overflowing an int.
        if (!g_socket_condition_timed_wait(socket_.get(), G_IO_IN,
                                           static_cast<gint64>(milliseconds) * 1000, nullptr,
                                           nullptr)) {
            return std::nullopt;
        }
        // More than the 65507 bytes a UDP datagram can carry over IPv4, so nothing is cut off.
        char buffer[70000];
        gssize n = g_socket_receive(socket_.get(), buffer, sizeof buffer, nullptr, nullptr);
        if (n < 0) {
            return std::nullopt;
        }
        // An empty datagram gives n == 0 and an empty string, which stays distinct from the
        // nullopt of a timeout.
        return std::string(buffer, static_cast<size_t>(n));
    }

  private:
    GRefPtr<GSocket> socket_;
};

std::shared_ptr<WWidget> widgetWithLogServer(std::optional<std::string> address) {
    auto widget = std::make_shared<WWidget>();
    widget->appId = "logs";
    widget->logServerIp = std::move(address);
    return widget;
}

TEST(EUExLog, SendsExactlyTheTextsBytesAsOneDatagram) {
    LoopbackCollector collector;
    testing::PluginHarness harness("uexLog", widgetWithLogServer("127.0.0.1"));
    EXPECT_TRUE(harness.call("sendLog", {"abc"}).empty());
    EXPECT_EQ(collector.receive(5000), "abc");

    const std::string text = "日志 'quoted'\r\nline two\\";
    EXPECT_TRUE(harness.call("sendLog", {text}).empty());
    EXPECT_EQ(collector.receive(5000), text);
    EXPECT_TRUE(harness.call("sendLog", {""}).empty());
    EXPECT_EQ(collector.receive(5000), "");
}

TEST(EUExLog, AWidgetWithoutALogServerSendsNothing) {
    LoopbackCollector collector;
    for (std::optional<std::string> address :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        testing::PluginHarness harness("uexLog", widgetWithLogServer(address));
        EXPECT_TRUE(harness.call("sendLog", {"abc"}).empty());
    }
    testing::PluginHarness noWidget("uexLog");
    EXPECT_TRUE(noWidget.call("sendLog", {"abc"}).empty());
    // One wait after all three calls is enough: a datagram from any of them would still be queued
    // on the socket.
    EXPECT_EQ(collector.receive(300), std::nullopt);
}

TEST(EUExLog, TheSharedSocketIsMadeAgainAfterAPluginIsGone) {
    LoopbackCollector collector;
    testing::PluginHarness first("uexLog", widgetWithLogServer("127.0.0.1"));
    first.call("sendLog", {"one"});
    EXPECT_EQ(collector.receive(5000), "one");
    {
        // Destroying any log plug-in releases the shared socket.
        testing::PluginHarness other("uexLog", widgetWithLogServer("127.0.0.1"));
    }
    // The first plug-in is still alive but its socket is gone, so this arrives only if sendLog
    // opens a new one.
    first.call("sendLog", {"two"});
    EXPECT_EQ(collector.receive(5000), "two");
}

}  // namespace
}  // namespace tessera
