#include "plugins/data/EUExSocketMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PluginHarness.h"
#include "RunUntil.h"
#include "servers/LoopbackPeers.h"

namespace tessera {
namespace {

using testing::intCallback;
using testing::runLoopUntil;

// Builds the statement expected for incoming data. The text goes between the single quotes as it
// is, so a caller must pass it already escaped.
std::string onData(int opId, const std::string& quoted) {
    return "if(uexSocketMgr.onData!=null){uexSocketMgr.onData(" + std::to_string(opId) + ",'" +
           quoted + "')}";
}

// The statements the page has received since the last look, after waiting for count.
std::vector<std::string> awaitStatements(testing::PluginHarness& harness, size_t count) {
    // Returns as soon as at least count statements are there, so the result can hold more; tests
    // compare the whole vector or its size. Clearing afterwards makes the next wait start from
    // zero.
    EXPECT_TRUE(runLoopUntil([&] { return harness.page().statements().size() >= count; }));
    std::vector<std::string> sent = harness.page().statements();
    harness.page().clearStatements();
    return sent;
}

TEST(EUExSocketMgr, IdsAreTakenOnceAndUnknownIdsFail) {
    testing::PluginHarness harness("uexSocketMgr");
    const std::string tcp = "uexSocketMgr.cbCreateTCPSocket";
    const std::string udp = "uexSocketMgr.cbCreateUDPSocket";
    // The last number of the callback is the outcome: 0 when the id was taken, 1 when it was
    // refused.
    EXPECT_EQ(harness.call("createTCPSocket", {"7"}),
              std::vector<std::string>{intCallback(tcp, 7, 2, 0)});
    EXPECT_EQ(harness.call("createTCPSocket", {"7"}),
              std::vector<std::string>{intCallback(tcp, 7, 2, 1)});
    // TCP and UDP sockets share one set of ids, so 7 is refused here although no UDP socket has
    // it.
    EXPECT_EQ(harness.call("createUDPSocket", {"7", "0"}),
              std::vector<std::string>{intCallback(udp, 7, 2, 1)});
    EXPECT_EQ(harness.call("createUDPSocket", {"8", "0"}),
              std::vector<std::string>{intCallback(udp, 8, 2, 0)});
    // A TCP socket that never connected still takes the text; a UDP socket without a
    // remote end and an unknown id refuse it.
    const std::string send = "uexSocketMgr.cbSendData";
    EXPECT_EQ(harness.call("sendData", {"7", "x"}),
              std::vector<std::string>{intCallback(send, 7, 2, 0)});
    EXPECT_EQ(harness.call("sendData", {"8", "x"}),
              std::vector<std::string>{intCallback(send, 8, 2, 1)});
    EXPECT_EQ(harness.call("sendData", {"9", "x"}),
              std::vector<std::string>{intCallback(send, 9, 2, 1)});
    // Closing an id that does not exist stays silent, and closing 7 frees it for the creation that
    // follows.
    EXPECT_TRUE(harness.call("closeSocket", {"9"}).empty());
    EXPECT_TRUE(harness.call("closeSocket", {"7"}).empty());
    EXPECT_EQ(harness.call("createTCPSocket", {"7"}),
              std::vector<std::string>{intCallback(tcp, 7, 2, 0)});
}

// Every argument is required: a command one argument short runs nothing, so it neither
// makes a socket nor answers for a text it never had. An empty port is present and is 0.
TEST(EUExSocketMgr, CommandsShortOfAnArgumentRunNothing) {
    testing::TcpPeer peer;
    testing::PluginHarness harness("uexSocketMgr");
    harness.call("createTCPSocket", {"1"});
    const std::vector<std::pair<std::string, std::vector<std::string>>> shortCommands = {
        {"createUDPSocket", {"7"}}, {"createTCPSocket", {}},
        {"sendData", {"1"}},        {"sendData", {"9"}},
        {"sendTimeOut", {"1"}},     {"setInetAddressAndPort", {"1", "127.0.0.1"}},
        {"closeSocket", {}},
    };
    for (const auto& [method, args] : shortCommands) {
        EXPECT_TRUE(harness.call(method, args).empty()) << method;
    }
    auto& manager = static_cast<EUExSocketMgr&>(harness.plugin());
    EXPECT_EQ(manager.sobjDict.size(), 1u);
    EXPECT_EQ(harness.call("createUDPSocket", {"7", ""}),
              std::vector<std::string>{intCallback("uexSocketMgr.cbCreateUDPSocket", 7, 2, 0)});
    EXPECT_EQ(manager.sobjDict.at("7")->localPort, 0);
    // The socket that heard the short commands still connects and sends only the real text.
    harness.call("sendData", {"1", "x"});
    harness.call("setInetAddressAndPort", {"1", "127.0.0.1", std::to_string(peer.port())});
    ASSERT_TRUE(runLoopUntil([&] { return peer.received() == "x"; })) << peer.received();
}

TEST(EUExSocketMgr, UdpDatagramsComeBackFramedWithTheirSender) {
    testing::UdpEchoPeer echo;
    testing::PluginHarness harness("uexSocketMgr");
    harness.call("createUDPSocket", {"3", "0"});
    harness.call("setInetAddressAndPort", {"3", "localhost", std::to_string(echo.port())});
    // Drops what the setup reported, so that the two statements awaited below are the send result
    // and the echoed datagram.
    harness.page().clearStatements();
    harness.plugin().doAction(Command{"uexSocketMgr", "sendData", Arguments({"3", "hi %41"})});
    std::vector<std::string> sent = awaitStatements(harness, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], intCallback("uexSocketMgr.cbSendData", 3, 2, 0));
    // The escape %41 has become A by the time the echo is reported, and the sender stands in
    // braces before the text. The host name localhost shows up as the numeric address.
    EXPECT_EQ(sent[1], onData(3, "{127.0.0.1:" + std::to_string(echo.port()) + "}hi A"));
}

TEST(EUExSocketMgr, TcpTextWaitsForTheConnectionAndReadsArriveWhole) {
    testing::TcpPeer peer;
    testing::PluginHarness harness("uexSocketMgr");
    harness.call("createTCPSocket", {"1"});
    harness.call("sendTimeOut", {"1", "3000"});
    // No address is set yet, so the text is accepted and has to be kept until the connection is
    // made.
    EXPECT_EQ(harness.call("sendData", {"1", "早 early"}),
              std::vector<std::string>{intCallback("uexSocketMgr.cbSendData", 1, 2, 0)});
    harness.call("setInetAddressAndPort", {"1", "127.0.0.1", std::to_string(peer.port())});
    harness.call("sendData", {"1", " late"});
    // The queued text must go out ahead of the later one, so the peer sees both joined in the
    // order of the calls.
    ASSERT_TRUE(runLoopUntil([&] { return peer.received() == "早 early late"; }))
        << peer.received();

    // Gives outstanding events time to run before the page is cleared, so that only the peer's own
    // text is counted next.
    testing::runLoopFor(std::chrono::milliseconds(50));
    harness.page().clearStatements();
    peer.send("1 %zz\r\n");
    std::vector<std::string> sent = awaitStatements(harness, 1);
    ASSERT_EQ(sent.size(), 1u);
    // "%zz" is no escape: the text does not decode and the page gets (null).
    EXPECT_EQ(sent[0], onData(1, "(null)"));
    // The line break at the end of a read does not reach the page: "%41\r\n" is reported as A.
    peer.send("%41\r\n");
    EXPECT_EQ(awaitStatements(harness, 1), std::vector<std::string>{onData(1, "A")});
}

TEST(EUExSocketMgr, ACharacterSplitBetweenReadsIsNotLost) {
    testing::TcpPeer peer;
    testing::PluginHarness harness("uexSocketMgr");
    harness.call("createTCPSocket", {"2"});
    harness.call("setInetAddressAndPort", {"2", "127.0.0.1", std::to_string(peer.port())});
    ASSERT_TRUE(runLoopUntil([&] { return peer.connected(); }));
    testing::runLoopFor(std::chrono::milliseconds(50));
    // E4 B8 are the first two of the three UTF-8 bytes of 中. The plug-in must report "a" at once,
    // hold the two bytes back and join them to the next read.
    peer.send("a\xE4\xB8");
    std::vector<std::string> first = awaitStatements(harness, 1);
    // Two literals, because in "\xADb" the b would be read as a further hex digit of the escape.
    peer.send(
        "\xAD"
        "b");
    std::vector<std::string> second = awaitStatements(harness, 1);
    EXPECT_EQ(first, std::vector<std::string>{onData(2, "a")});
    EXPECT_EQ(second, std::vector<std::string>{onData(2, "中b")});
}

TEST(EUExSocketMgr, ClosingAConnectedSocketStillSendsWhatWasQueued) {
    testing::TcpPeer peer;
    testing::PluginHarness harness("uexSocketMgr");
    harness.call("createTCPSocket", {"1"});
    harness.call("setInetAddressAndPort", {"1", "127.0.0.1", std::to_string(peer.port())});
    ASSERT_TRUE(runLoopUntil([&] { return peer.connected(); }));
    testing::runLoopFor(std::chrono::milliseconds(50));
    // 4 << 20 is 4194304 bytes, usually more than the socket buffers take at once, so part of the
    // text should still be queued when closeSocket runs.
    const std::string text(4 << 20, 'q');
    harness.call("sendData", {"1", text});
    harness.call("closeSocket", {"1"});
    EXPECT_TRUE(runLoopUntil([&] { return peer.received().size() == text.size(); }))
        << peer.received().size();
}

TEST(EUExSocketMgr, CleanClosesEverySocket) {
    testing::TcpPeer peer;
    testing::PluginHarness harness("uexSocketMgr");
    harness.call("createTCPSocket", {"1"});
    harness.call("setInetAddressAndPort", {"1", "127.0.0.1", std::to_string(peer.port())});
    ASSERT_TRUE(runLoopUntil([&] { return peer.connected(); }));
    harness.plugin().clean();
    testing::runLoopFor(std::chrono::milliseconds(50));
    // After clean the id is unknown again, so the send is refused with 1 just as for an id that
    // was never created.
    EXPECT_EQ(harness.call("sendData", {"1", "x"}),
              std::vector<std::string>{intCallback("uexSocketMgr.cbSendData", 1, 2, 1)});
}

}  // namespace
}  // namespace tessera
