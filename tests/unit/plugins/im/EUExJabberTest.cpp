/*
 * Drives the uexJabber plugin through a page harness and compares the statements the page
 * receives. The first two tests run without a server; the others start a local Prosody server, log
 * the page in through the plugin and connect a Peer as the other end. Outcomes arrive while the
 * main loop runs, so the steps wait for a statement or a flag before going on. The page's
 * statements pile up until cleared, so a wait can be met by an older one.
 */
#include "plugins/im/EUExJabber.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PluginHarness.h"
#include "RunUntil.h"
#include "servers/ProsodyServer.h"

namespace tessera {
namespace {

using testing::intCallback;
using testing::runLoopUntil;

// The other end of a chat, talking to LibJabber directly instead of through a plugin. A refused
// login is not recorded: loggedIn stays false and the wait for it fails.
class Peer : public JabberDelegate {
  public:
    // The delegate is handed over before loggedIn and messages are initialised, so LibJabber must
    // not call back from its constructor.
    Peer() : jabber(*this, {ImProtocol::Legacy, "localhost", std::nullopt}) {}
    void jabberLoginSuccess() override { loggedIn = true; }
    void jabberLoginFailure() override {}
    void jabberSendFileSuccess() override {}
    void jabberSendFileFailed() override {}
    void jabberReceiveFileCallback(const std::string&, long long, const std::string&) override {}
    void jabberReceiveFileSuccess() override {}
    void jabberReceiveFileFailed() override {}
    void jabberReceiveMessageCallback(const std::string& message, const std::string&) override {
        messages.push_back(message);
    }
    LibJabber jabber;
    bool loggedIn = false;
    std::vector<std::string> messages;
};

// Waits until the page has received a statement containing the text and returns it.
std::string awaitStatement(testing::PluginHarness& harness, const std::string& part) {
    // Stays empty if the wait gives up, so the caller's comparison fails and shows an empty text.
    std::string found;
    runLoopUntil([&] {
        // Each pass starts at the oldest statement, so a match that is already there ends the wait
        // at once.
        for (const std::string& statement : harness.page().statements()) {
            if (statement.find(part) != std::string::npos) {
                found = statement;
                return true;
            }
        }
        return false;
    });
    return found;
}

TEST(EUExJabber, BeforeLoginOnlyAMissingFileIsReported) {
    testing::PluginHarness harness("uexJabber");
    EXPECT_TRUE(harness.call("sendData", {"hello", "bob"}).empty());
    // The file is looked for before the connection matters: the page hears of the missing file
    // although nobody has logged in.
    EXPECT_EQ(harness.call("sendFile", {"wgt://no/such/file.txt", "bob@localhost/vorn"}),
              std::vector<std::string>{testing::errorStatement(0, 1110302, "文件不存在")});
    EXPECT_TRUE(harness.call("receiveFile", {"wgt://in/a.txt"}).empty());
    EXPECT_TRUE(harness.call("refuseAcceptFile").empty());
    EXPECT_TRUE(harness.call("close").empty());
}

TEST(EUExJabber, ACommandWithoutAllItsArgumentsRunsNothing) {
    testing::PluginHarness harness("uexJabber");
    // Each row is one argument short of what the other tests pass; login, for example, lacks its
    // port.
    const struct {
        const char* method;
        std::vector<std::string> args;
    } cases[] = {
        {"login", {"page", "page-pw", "localhost"}},
        {"sendData", {"hello"}},
        // Not even the missing-file report: the receiver is missing too.
        {"sendFile", {"wgt://no/such/file.txt"}},
        {"receiveFile", {}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(harness.call(c.method, c.args).empty()) << c.method;
    }
    // A login reports later, from the loop, so silence right after the call is not enough: the
    // object must not be there either.
    EXPECT_FALSE(dynamic_cast<EUExJabber&>(harness.plugin()).jabberObj->libJebbObj);
}

TEST(EUExJabber, APageChatsAndALaterLoginReplacesTheFirst) {
    // Without an available server the test fails; it is not skipped.
    ASSERT_TRUE(testing::ProsodyServer::available());
    testing::ProsodyServer server(testing::ProsodyServer::Kind::LegacyDigest);
    ASSERT_TRUE(server.addUser("page", "page-pw"));
    ASSERT_TRUE(server.addUser("bob", "bob-pw"));
    ASSERT_TRUE(server.start());
    std::string port = std::to_string(server.port());

    testing::PluginHarness harness("uexJabber");
    harness.call("login", {"page", "page-pw", "localhost", port});
    // The last argument is the outcome: 0 here, 1 for the wrong password at the end.
    EXPECT_EQ(awaitStatement(harness, "cbLogin"), intCallback("uexJabber.cbLogin", 0, 2, 0));
    harness.page().clearStatements();

    Peer bob;
    bob.jabber.jabberLogin("bob", "bob-pw", "localhost", server.port());
    ASSERT_TRUE(runLoopUntil([&] { return bob.loggedIn; }));
    // Text whose % is no escape reaches the page as it was sent, not as (null).
    bob.jabber.jabberSendMessage("100% sure 'it' works", "page");
    // The sender's full address and a colon precede the text. Its quotes get a backslash because
    // the argument itself stands in single quotes.
    EXPECT_EQ(awaitStatement(harness, "onData"),
              "if(uexJabber.onData!=null){uexJabber.onData('bob@localhost/vorn:100% sure "
              "\\'it\\' works')}");
    // Received line breaks are left out, as in every received text; escapes decode after.
    bob.jabber.jabberSendMessage("two\r\nlines%0A\n", "page");
    // Waits for "two", since the earlier onData statement is still in the list. The text goes from
    // "two\r\nlines%0A\n" to "twolines%0A", then %0A decodes to a line break, which the statement
    // writes as \n.
    EXPECT_EQ(awaitStatement(harness, "two"),
              "if(uexJabber.onData!=null){uexJabber.onData('bob@localhost/vorn:twolines\\n')}");

    harness.call("sendData", {"hi%20there", "bob"});
    ASSERT_TRUE(runLoopUntil([&] { return bob.messages.size() == 1; }));
    // The page's %20 is decoded before sending, so the peer gets a plain space.
    EXPECT_EQ(bob.messages[0], "hi there");

    // A second login starts a new connection; the page hears its outcome again.
    harness.page().clearStatements();
    harness.call("login", {"page", "wrong", "localhost", port});
    // Looks for the same text as the first login did; only the cleared list makes it wait for the
    // second outcome.
    EXPECT_EQ(awaitStatement(harness, "cbLogin"), intCallback("uexJabber.cbLogin", 0, 2, 1));
}

TEST(EUExJabber, ReceivingIntoAMissingFolderMakesIt) {
    testing::ProsodyServer server(testing::ProsodyServer::Kind::LegacyDigest);
    ASSERT_TRUE(server.addUser("page", "page-pw"));
    ASSERT_TRUE(server.addUser("bob", "bob-pw"));
    ASSERT_TRUE(server.start());
    testing::PluginHarness harness("uexJabber");
    harness.call("login", {"page", "page-pw", "localhost", std::to_string(server.port())});
    ASSERT_FALSE(awaitStatement(harness, "cbLogin").empty());

    Peer bob;
    bob.jabber.jabberLogin("bob", "bob-pw", "localhost", server.port());
    ASSERT_TRUE(runLoopUntil([&] { return bob.loggedIn; }));
    std::string source = server.folder() + "/note.txt";
    {
        std::FILE* file = std::fopen(source.c_str(), "wb");
        std::fputs("a note", file);
        // Closed before the send, so that all six bytes are in the file when its size is
        // announced.
        std::fclose(file);
    }
    // A file goes to the full address with its resource, while messages go to the bare user name.
    bob.jabber.jabberSendFile(source, "page@localhost/vorn");
    // The page gets the sender without domain or resource, the file name without its folder, and
    // the size in bytes.
    EXPECT_EQ(awaitStatement(harness, "onFile"),
              "if(uexJabber.onFile!=null){uexJabber.onFile('bob','note.txt',6)}");
    std::string target = harness.documents() + "/deep/er/note.txt";
    harness.call("receiveFile", {target});
    // The folders exist as soon as receiveFile returns, before the transfer has reported its end.
    EXPECT_TRUE(std::filesystem::is_directory(harness.documents() + "/deep/er"));
    EXPECT_EQ(awaitStatement(harness, "cbReceiveFile"),
              intCallback("uexJabber.cbReceiveFile", 0, 2, 0));
    EXPECT_EQ(std::filesystem::file_size(target), 6u);
}

}  // namespace
}  // namespace tessera
