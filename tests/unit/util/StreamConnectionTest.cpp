#include "util/StreamConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "RunUntil.h"
#include "servers/LoopbackPeers.h"

namespace tessera {
namespace {

using testing::runLoopUntil;

// Counts calls instead of noting flags, so a test can tell one report from a repeated one.
// Received pieces are joined, because a stream may deliver the bytes in other portions than they
// were written in.
class Recorder : public StreamConnection::Delegate {
  public:
    void connectionEstablished() override { ++established; }
    void connectionReceived(std::string_view bytes) override { received += bytes; }
    void connectionEnded(const std::string& why) override {
        ++ended;
        reason = why;
    }
    void connectionHasRoom() override { ++room; }

    int established = 0;
    int ended = 0;
    int room = 0;
    std::string received;
    std::string reason;
};

TEST(Utf8CarryOver, HoldsBackOnlyWhatIsIncomplete) {
    struct Case {
        Utf8CarryOver::Escapes escapes;
        std::vector<std::string> reads;
        std::vector<std::string> taken;
    };
    const std::string zhong = "\xE4\xB8\xAD";  // 中
    // Each entry in taken is what the read at the same index gives out; the rest waits for the
    // next read. With Percent, "%E4%B8" holds two complete escapes but only two bytes of a
    // three-byte character, so nothing comes out until "%AD" arrives. The first literal is split
    // before c because a hex escape would take the c as another digit.
    std::vector<Case> cases = {
        {Utf8CarryOver::Escapes::Plain,
         {"ab\xE4",
          "\xB8\xAD"
          "c"},
         {"ab", zhong + "c"}},
        {Utf8CarryOver::Escapes::Plain, {"\xE4", "\xB8", "\xAD"}, {"", "", zhong}},
        {Utf8CarryOver::Escapes::Plain, {"\xF0\x9F\x98", "\x80"}, {"", "\xF0\x9F\x98\x80"}},
        {Utf8CarryOver::Escapes::Plain, {"plain", "text"}, {"plain", "text"}},
        // A byte that can never start a character is passed on (it fails later as it is).
        {Utf8CarryOver::Escapes::Plain, {"a\xFF", "b"}, {"a\xFF", "b"}},
        {Utf8CarryOver::Escapes::Percent, {"100%", "41"}, {"100", "%41"}},
        {Utf8CarryOver::Escapes::Percent, {"x%4", "1y"}, {"x", "%41y"}},
        {Utf8CarryOver::Escapes::Percent, {"%E4%B8", "%AD"}, {"", "%E4%B8%AD"}},
        {Utf8CarryOver::Escapes::Percent, {"a%E4", "\xB8\xAD"}, {"a", "%E4\xB8\xAD"}},
    };
    for (const Case& c : cases) {
        // One object serves all reads of a case, since the bytes held back live in it.
        Utf8CarryOver carry(c.escapes);
        for (size_t i = 0; i < c.reads.size(); ++i) {
            EXPECT_EQ(carry.take(c.reads[i]), c.taken[i]) << "read " << i << " of " << c.reads[0];
        }
    }
}

TEST(StreamConnection, WritesQueuedBeforeTheConnectionGoOutInOrder) {
    // The echoing peer sends everything back, so the order of the received bytes shows the order
    // in which the writes went out.
    testing::TcpPeer peer(/*echo=*/true);
    Recorder recorder;
    StreamConnection connection(recorder);
    connection.connect("localhost", peer.port(), std::chrono::seconds(5));
    // These writes come before the loop has run, so the connection cannot be established yet and
    // they have to wait in the queue.
    connection.write("one ");
    connection.write("two ");
    connection.write(std::string(200000, 'x'));
    // 4 bytes each for "one " and "two " plus 200000 make 200008.
    ASSERT_TRUE(runLoopUntil([&] { return recorder.received.size() == 200008; }));
    EXPECT_EQ(recorder.established, 1);
    EXPECT_EQ(recorder.received.substr(0, 8), "one two ");
    EXPECT_EQ(connection.queuedBytes(), 0u);
    EXPECT_GE(recorder.room, 1);
    EXPECT_EQ(recorder.ended, 0);
}

// More than the socket takes at once: the rest waits in the queue for room, goes out in
// order, and the writer hears that it may go on.
TEST(StreamConnection, WritesTheSocketCannotTakeWaitForRoom) {
    testing::TcpPeer peer;
    Recorder recorder;
    StreamConnection connection(recorder);
    connection.connect("127.0.0.1", peer.port(), std::nullopt);
    // Both sides are awaited, because the client can be connected before the peer has accepted it.
    ASSERT_TRUE(runLoopUntil([&] { return recorder.established == 1 && peer.connected(); }));
    std::string expected;
    // 64 pieces of 512 KiB are 32 MiB, well beyond what the socket buffers take while the loop
    // stands still. The letter changes with each piece, so swapped pieces would show up in the
    // comparison.
    for (int i = 0; i < 64; ++i) {
        std::string piece(512 * 1024, static_cast<char>('a' + i % 26));
        // Has to come before the write, which moves the piece away.
        expected += piece;
        connection.write(std::move(piece));
    }
    EXPECT_GT(connection.queuedBytes(), 0u);
    EXPECT_EQ(recorder.room, 0);  // never from inside write()
    ASSERT_TRUE(runLoopUntil([&] { return peer.received().size() == expected.size(); }));
    // Compared inside EXPECT_TRUE so that a failure does not print both 32 MiB texts.
    EXPECT_TRUE(peer.received() == expected);
    EXPECT_EQ(connection.queuedBytes(), 0u);
    // One report for the whole emptied queue, not one for each write.
    EXPECT_EQ(recorder.room, 1);
}

// A write the peer refuses ends the connection once, on a later turn of the loop rather
// than inside the writer's own call.
TEST(StreamConnection, AFailedWriteEndsTheConnectionAfterTheCall) {
    // Held by pointer so that the peer can be destroyed in the middle of the test, while the
    // connection lives on.
    auto peer = std::make_unique<testing::TcpPeer>();
    Recorder recorder;
    StreamConnection connection(recorder);
    connection.connect("127.0.0.1", peer->port(), std::nullopt);
    ASSERT_TRUE(runLoopUntil([&] { return recorder.established == 1 && peer->connected(); }));
    peer.reset();
    // More than one write, because the system may still accept the first after the peer has closed
    // and only refuse a later one.
    for (int i = 0; i < 3; ++i) {
        connection.write("after the peer has gone\n");
    }
    EXPECT_EQ(recorder.ended, 0);
    ASSERT_TRUE(runLoopUntil([&] { return recorder.ended == 1; }));
    // Keeps the loop running a little longer, so that a second report would have time to arrive
    // and be counted.
    testing::runLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(recorder.ended, 1);
}

TEST(StreamConnection, APeerThatClosesEndsTheConnectionOnce) {
    auto peer = std::make_unique<testing::TcpPeer>();
    Recorder recorder;
    StreamConnection connection(recorder);
    connection.connect("127.0.0.1", peer->port(), std::nullopt);
    ASSERT_TRUE(runLoopUntil([&] { return peer->connected(); }));
    peer.reset();
    ASSERT_TRUE(runLoopUntil([&] { return recorder.ended == 1; }));
    testing::runLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(recorder.ended, 1);
    EXPECT_FALSE(connection.isConnected());
}

TEST(StreamConnection, ARefusedConnectEnds) {
    uint16_t port = 0;
    {
        // Takes a free port and gives it up again at the end of the block, which leaves a port
        // number that nobody listens on.
        testing::TcpPeer closed;
        port = closed.port();
    }
    Recorder recorder;
    StreamConnection connection(recorder);
    connection.connect("127.0.0.1", port, std::nullopt);
    ASSERT_TRUE(runLoopUntil([&] { return recorder.ended == 1; }));
    EXPECT_EQ(recorder.established, 0);
}

// A listener that never accepts and whose backlog is full lets further connects hang, so
// only the time-out can end them.
TEST(StreamConnection, AConnectThatHangsEndsAtItsTimeOut) {
    GSocket* listener =
        g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    // Port 0 lets the system choose a free port; the real number is read from the bound address
    // further down.
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    ASSERT_TRUE(g_socket_bind(listener, address, FALSE, nullptr));
    // The backlog is set before listening starts, as it has no effect on a socket that already
    // listens.
    g_socket_set_listen_backlog(listener, 0);
    ASSERT_TRUE(g_socket_listen(listener, nullptr));
    GSocketAddress* bound = g_socket_get_local_address(listener, nullptr);
    std::vector<GSocket*> fillers;
    for (int i = 0; i < 4; ++i) {
        GSocket* filler = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM,
                                       G_SOCKET_PROTOCOL_TCP, nullptr);
        // Without blocking, the connect returns at once even if it cannot complete, so the test
        // does not hang on its own fillers.
        g_socket_set_blocking(filler, FALSE);
        g_socket_connect(filler, bound, nullptr, nullptr);
        fillers.push_back(filler);
    }
    uint16_t port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));

    Recorder recorder;
    StreamConnection connection(recorder);
    auto started = std::chrono::steady_clock::now();
    connection.connect("127.0.0.1", port, std::chrono::milliseconds(1000));
    // The loop may run for 10 seconds, far more than the 1 second limit, so the end seen here is
    // the connection's own.
    ASSERT_TRUE(runLoopUntil([&] { return recorder.ended == 1; }, std::chrono::seconds(10)));
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(recorder.established, 0);
    EXPECT_EQ(recorder.reason, "connect timed out");
    // Set 100 ms below the limit to allow for timer inaccuracy, yet high enough to tell a time-out
    // from an immediate refusal.
    EXPECT_GE(took, std::chrono::milliseconds(900));

    // The fillers are closed only now, because they must occupy the backlog for as long as the
    // connect is being tried.
    for (GSocket* filler : fillers) {
        g_socket_close(filler, nullptr);
        g_object_unref(filler);
    }
    g_object_unref(bound);
    g_object_unref(address);
    g_object_unref(loopback);
    g_socket_close(listener, nullptr);
    g_object_unref(listener);
}

TEST(StreamConnection, DestroyingItWhileConnectingCallsNothing) {
    testing::TcpPeer peer;
    Recorder recorder;
    {
        StreamConnection connection(recorder);
        connection.connect("localhost", peer.port(), std::nullopt);
        // Still queued when the connection is destroyed; it is dropped without any report to the
        // delegate.
        connection.write("lost");
    }
    // Gives a callback left over from the destroyed connection the chance to run, which would show
    // in the counts.
    testing::runLoopFor(std::chrono::milliseconds(200));
    EXPECT_EQ(recorder.established, 0);
    EXPECT_EQ(recorder.ended, 0);
}

}  // namespace
}  // namespace tessera
