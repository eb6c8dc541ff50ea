/*
 * Runs LibJabber clients against local Prosody servers and checks what they report to their
 * delegate. Each Client counts its callbacks, and the tests run the main loop until the counters
 * show an outcome, some running it a little longer to catch a second report. The LibJabberProsody
 * tests share one server with four accounts, and their last test stops it; the stock and modern
 * tests start servers of their own. The counters are never reset, so the waits rely on clients
 * made fresh in each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RunUntil.h"
#include "TestFiles.h"
#include "plugins/im/LibJabber.h"
#include "servers/ProsodyServer.h"

namespace tessera {
namespace {

using testing::ProsodyServer;
using testing::runLoopUntil;

// One client with everything it reported.
class Client : public JabberDelegate {
  public:
    // By default a legacy client without a certificate of its own to trust; the modern test passes
    // its options in.
    explicit Client(JabberOptions options = {ImProtocol::Legacy, "localhost", std::nullopt})
        : jabber(*this, std::move(options)) {}

    void jabberLoginSuccess() override { ++loggedIn; }
    void jabberLoginFailure() override { ++loginFailed; }
    void jabberSendFileSuccess() override { ++sent; }
    void jabberSendFileFailed() override { ++sendFailed; }
    void jabberReceiveFileCallback(const std::string& name, long long size,
                                   const std::string& from) override {
        // Kept as "from|name|size", for example "carol|out-dave.bin|1025". The sender is a bare
        // user name here, while messages carry the full address.
        offers.push_back(from + "|" + name + "|" + std::to_string(size));
    }
    void jabberReceiveFileSuccess() override { ++received; }
    void jabberReceiveFileFailed() override { ++receiveFailed; }
    void jabberReceiveMessageCallback(const std::string& message,
                                      const std::string& from) override {
        messages.push_back(from + ":" + message);
    }

    bool login(const std::string& user, const std::string& password, uint16_t port) {
        jabber.jabberLogin(user, password, "localhost", port);
        // Waits for either outcome, so that a refused login ends the wait too. Works once per
        // client: on a second call the old counter would end the wait at once.
        return runLoopUntil([&] { return loggedIn + loginFailed > 0; }) && loggedIn == 1;
    }
    // Waits until the server routes messages to this client's bare address: its presence
    // has arrived once a message to itself comes back (one connection keeps order).
    bool awaitAvailable(const std::string& user) {
        jabber.jabberSendMessage("ready", user);
        bool ready = runLoopUntil([&] { return !messages.empty(); });
        // Drops the client's own message, so that tests can count from zero.
        messages.clear();
        return ready;
    }
    // Counts ended transfers, not logins. A transfer that is reported exactly once adds one on
    // each side.
    int outcomes() const { return sent + sendFailed + received + receiveFailed; }

    LibJabber jabber;
    int loggedIn = 0, loginFailed = 0, sent = 0, sendFailed = 0, received = 0, receiveFailed = 0;
    std::vector<std::string> offers, messages;
};

// A file that cannot be opened reads as empty, so a missing copy fails the comparison with the
// bytes sent.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces an existing file. The stream is a temporary, closed at the end of the statement, so the
// bytes are written before the next step.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Repeatable bytes in which lost or swapped blocks show. The first 256 values all differ, and i /
// 256 shifts each following block by one: byte 0 is 0, byte 1 is 239 and byte 256 is 1. Zero bytes
// occur, so code that stops at one would be caught.
std::string someBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7919 + i / 256) & 0xFF);
    }
    return bytes;
}

// The server and its accounts outlive the single test, while clients and the files folder are new
// for each one.
class LibJabberProsody : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new ProsodyServer(ProsodyServer::Kind::LegacyDigest);
        // A password long enough that a digest input cut at 49 bytes would lose it.
        for (const char* user : {"alice", "bob", "carol", "dave"}) {
            ASSERT_TRUE(server_->addUser(user, std::string(user) + "-secret-password"));
        }
        ASSERT_TRUE(server_->start());
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // Must build the same text as the accounts were made with in SetUpTestSuite.
    static std::string password(const std::string& user) { return user + "-secret-password"; }

    // A sends a file of that content to B, B takes it; returns B's copy.
    std::string transfer(Client& from, Client& to, const std::string& toUser,
                         const std::string& bytes) {
        std::string source = files_.path() + "/out-" + toUser + ".bin";
        std::string target = files_.path() + "/in-" + toUser + ".bin";
        writeFile(source, bytes);
        // Counted before the send, so that an earlier offer does not pass for this one.
        size_t offers = to.offers.size();
        from.jabber.jabberSendFile(source, toUser + "@localhost/vorn");
        EXPECT_TRUE(runLoopUntil([&] { return to.offers.size() > offers; }));
        to.jabber.jabberAcceptReceiveFile(target);
        // Needs an outcome, good or bad, on both sides. The totals cover a client's whole life, so
        // a second transfer in the same direction would not be waited for; the opposite direction
        // uses the other counters.
        EXPECT_TRUE(runLoopUntil(
            [&] { return from.sent + from.sendFailed > 0 && to.received + to.receiveFailed > 0; }));
        return readFile(target);
    }

    static ProsodyServer* server_;
    testing::TempDir files_;
};

ProsodyServer* LibJabberProsody::server_ = nullptr;

TEST_F(LibJabberProsody, LogsInWithTheDigestAndFailsWithAWrongPassword) {
    Client alice;
    EXPECT_TRUE(alice.login("alice", password("alice"), server_->port()));
    EXPECT_EQ(alice.jabber.jabberStatus, LibJabber::kLoggedIn);

    Client wrong;
    EXPECT_FALSE(wrong.login("bob", "not-the-password", server_->port()));
    EXPECT_EQ(wrong.loginFailed, 1);
    EXPECT_NE(wrong.jabber.jabberStatus, LibJabber::kLoggedIn);
}

TEST_F(LibJabberProsody, MessagesArriveWholeAndInOrder) {
    Client alice, bob;
    ASSERT_TRUE(alice.login("alice", password("alice"), server_->port()));
    ASSERT_TRUE(bob.login("bob", password("bob"), server_->port()));
    // Only the receiver has to be available: a message to a bare name could otherwise reach the
    // server before bob's presence does.
    ASSERT_TRUE(bob.awaitAvailable("bob"));
    // Sent back to back, so they may well share one read on the other side.
    alice.jabber.jabberSendMessage("a&b <i>'x'</i> 中", "bob");
    alice.jabber.jabberSendMessage("100% sure", "bob");
    ASSERT_TRUE(runLoopUntil([&] { return bob.messages.size() == 2; }))
        << ::testing::PrintToString(bob.messages);
    // The markup characters arrive as they were typed, neither escaped nor taken for XML.
    EXPECT_EQ(bob.messages[0], "alice@localhost/vorn:a&b <i>'x'</i> 中");
    EXPECT_EQ(bob.messages[1], "alice@localhost/vorn:100% sure");
}

TEST_F(LibJabberProsody, FilesOf1025BytesTravelBothWaysUnchanged) {
    Client carol, dave;
    ASSERT_TRUE(carol.login("carol", password("carol"), server_->port()));
    ASSERT_TRUE(dave.login("dave", password("dave"), server_->port()));
    std::string there = someBytes(1025);
    EXPECT_EQ(transfer(carol, dave, "dave", there), there);
    EXPECT_EQ(carol.sent, 1);
    EXPECT_EQ(dave.received, 1);
    ASSERT_EQ(dave.offers.size(), 1u);
    EXPECT_EQ(dave.offers[0], "carol|out-dave.bin|1025");

    // Drops the first byte and adds one at the end: again 1025 bytes, but different ones, so the
    // first file's content cannot pass for the second's.
    std::string back = someBytes(1025).substr(1) + "!";
    EXPECT_EQ(transfer(dave, carol, "carol", back), back);
    EXPECT_EQ(dave.sent, 1);
    EXPECT_EQ(carol.received, 1);
    // Two transfers with one report on each side make four; a double report would make more.
    EXPECT_EQ(carol.outcomes() + dave.outcomes(), 4);
}

// The sender's file grows after the offer: the receiver gets more than announced, fails
// once, and the sender's close is answered without a second failure.
TEST_F(LibJabberProsody, AFileLargerThanAnnouncedFailsOnce) {
    Client alice, bob;
    ASSERT_TRUE(alice.login("alice", password("alice"), server_->port()));
    ASSERT_TRUE(bob.login("bob", password("bob"), server_->port()));
    std::string source = files_.path() + "/grows.bin";
    std::string target = files_.path() + "/grown.bin";
    writeFile(source, someBytes(600));
    alice.jabber.jabberSendFile(source, "bob@localhost/vorn");
    ASSERT_TRUE(runLoopUntil([&] { return bob.offers.size() == 1; }));
    // Has to come after the offer, which announced 600 bytes, and before the accept, after which
    // the 3000 bytes are sent.
    writeFile(source, someBytes(3000));
    bob.jabber.jabberAcceptReceiveFile(target);
    // The two sides differ: the sender counts the file as sent, the receiver as failed.
    ASSERT_TRUE(runLoopUntil([&] { return alice.sent == 1 && bob.receiveFailed == 1; }));
    // Keeps the loop running past both outcomes, so that a late second failure would still be
    // counted.
    testing::runLoopFor(std::chrono::milliseconds(300));
    EXPECT_EQ(bob.receiveFailed, 1);
    EXPECT_EQ(bob.received, 0);
    EXPECT_EQ(bob.jabber.jabberFTStatus, LibJabber::kNoTransfer);
    // Nothing beyond the announced 600 bytes may reach the target.
    EXPECT_LE(std::filesystem::file_size(target), 600u);
}

TEST_F(LibJabberProsody, SendingBeforeLoginFails) {
    Client alice;
    alice.jabber.jabberSendFile("/etc/hostname", "bob@localhost/vorn");
    // Checked without running the loop: the failure is reported from within the call.
    EXPECT_EQ(alice.sendFailed, 1);
}

// Last in the suite: it stops the server.
TEST_F(LibJabberProsody, ZLosingTheConnectionDuringATransferFailsItOnce) {
    Client alice, bob;
    ASSERT_TRUE(alice.login("alice", password("alice"), server_->port()));
    ASSERT_TRUE(bob.login("bob", password("bob"), server_->port()));
    std::string source = files_.path() + "/big.bin";
    // 8 << 20 is 8388608 bytes, meant to be still on the way when the server stops.
    writeFile(source, someBytes(8 << 20));
    alice.jabber.jabberSendFile(source, "bob@localhost/vorn");
    ASSERT_TRUE(runLoopUntil([&] { return bob.offers.size() == 1; }));
    bob.jabber.jabberAcceptReceiveFile(files_.path() + "/big-in.bin");
    // The stop has to hit a transfer with data arriving, not one that is merely accepted.
    ASSERT_TRUE(
        runLoopUntil([&] { return bob.jabber.jabberFTStatus == LibJabber::kDataArriving; }));
    server_->stop();
    ASSERT_TRUE(runLoopUntil([&] { return bob.receiveFailed == 1; }));
    // Either outcome will do for alice, who may have handed over her last bytes before the stop;
    // bob cannot have them all.
    ASSERT_TRUE(runLoopUntil([&] { return alice.sent + alice.sendFailed == 1; }));
    testing::runLoopFor(std::chrono::milliseconds(200));
    EXPECT_EQ(bob.outcomes(), 1);
    EXPECT_EQ(alice.outcomes(), 1);
    for (Client* client : {&alice, &bob}) {
        EXPECT_EQ(client->jabber.jabberStatus, LibJabber::kIdle);
        EXPECT_EQ(client->jabber.jabberFTStatus, LibJabber::kNoTransfer);
    }
    // Sending now fails instead of reporting success.
    alice.jabber.jabberSendMessage("anyone?", "bob");
    // The delegate has no report for messages, so the status is what can be checked: the attempt
    // must leave it idle.
    EXPECT_EQ(alice.jabber.jabberStatus, LibJabber::kIdle);
}

TEST(LibJabberStockProsody, AServerWithoutTheDigestLoginIsAFailure) {
    ProsodyServer stock(ProsodyServer::Kind::LegacyStock);
    ASSERT_TRUE(stock.addUser("alice", "secret"));
    ASSERT_TRUE(stock.start());
    Client alice;
    // The password is right, so the failure comes from the login method.
    EXPECT_FALSE(alice.login("alice", "secret", stock.port()));
    EXPECT_EQ(alice.loginFailed, 1);
}

TEST(LibJabberModernProsody, LogsInOverTlsWithScramAndChats) {
    ProsodyServer modern(ProsodyServer::Kind::Modern);
    ASSERT_TRUE(modern.addUser("alice", "alice-pw"));
    ASSERT_TRUE(modern.addUser("bob", "bob-pw"));
    ASSERT_TRUE(modern.start());
    JabberOptions options{ImProtocol::Modern, "localhost", modern.certificate()};
    Client alice(options), bob(options);
    ASSERT_TRUE(alice.login("alice", "alice-pw", modern.port()));
    ASSERT_TRUE(bob.login("bob", "bob-pw", modern.port()));
    ASSERT_TRUE(bob.awaitAvailable("bob"));
    alice.jabber.jabberSendMessage("over TLS", "bob");
    ASSERT_TRUE(runLoopUntil([&] { return bob.messages.size() == 1; }));
    EXPECT_EQ(bob.messages[0], "alice@localhost/vorn:over TLS");

    Client wrong(options);
    // Same trusted certificate as before, so here the password alone is at fault.
    EXPECT_FALSE(wrong.login("bob", "wrong", modern.port()));
    // Without the test's CA the certificate is not trusted and nothing is sent.
    Client untrusting({ImProtocol::Modern, "localhost", std::nullopt});
    EXPECT_FALSE(untrusting.login("alice", "alice-pw", modern.port()));
}

}  // namespace
}  // namespace tessera
