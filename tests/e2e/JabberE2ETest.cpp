/*
 * Holds a chat between a script in a loaded page and a client in the test process, both logged in
 * to a Prosody server started for the test. The accounts are added before the server starts, and
 * the page must be logged in before the peer sends its message. The page answers from its data
 * callback, so one message from the peer exercises both directions, and each side's record of what
 * it heard is compared at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../servers/ProsodyServer.h"
#include "PageHarness.h"
#include "plugins/im/LibJabber.h"

namespace tessera {
namespace {

// The other end of the conversation: a client in the test process.
class Peer : public JabberDelegate {
  public:
    Peer() : jabber(*this, {ImProtocol::Legacy, "localhost", std::nullopt}) {}
    void jabberLoginSuccess() override { loggedIn = true; }
    void jabberLoginFailure() override {}
    void jabberSendFileSuccess() override {}
    void jabberSendFileFailed() override {}
    void jabberReceiveFileCallback(const std::string&, long long, const std::string&) override {}
    void jabberReceiveFileSuccess() override {}
    void jabberReceiveFileFailed() override {}
    void jabberReceiveMessageCallback(const std::string& message,
                                      const std::string& from) override {
        // The sender goes in front with a colon, the same form in which the page gets its
        // messages, so both ends can be compared alike.
        messages.push_back(from + ":" + message);
    }
    LibJabber jabber;
    bool loggedIn = false;
    std::vector<std::string> messages;
};

TEST(JabberE2ETest, APageLogsInHearsAMessageAndAnswersIt) {
    testing::ProsodyServer server(testing::ProsodyServer::Kind::LegacyDigest);
    ASSERT_TRUE(server.addUser("page", "page-password"));
    ASSERT_TRUE(server.addUser("peer", "peer-password"));
    ASSERT_TRUE(server.start());

    testing::PageHarness harness;
    // The script cuts the sender off at the first colon and joins the rest again, so colons in the
    // message itself survive: "peer@localhost/vorn:a:b" is answered with "echo a:b".
    auto url = harness.writePage(
        "chat.html", R"(<!doctype html><html><head><meta charset="utf-8"></head><body><script>
        window.chat = { login: -1, heard: [] };
        window.uexOnload = function () {
            uexJabber.cbLogin = function (opId, dataType, data) { chat.login = data; };
            uexJabber.onData = function (text) {
                chat.heard.push(text);
                uexJabber.sendData('echo ' + text.split(':').slice(1).join(':'), 'peer');
            };
            uexJabber.login('page', 'page-password', 'localhost', ')" +
                         std::to_string(server.port()) + R"(');
        };
        </script></body></html>)");
    ASSERT_TRUE(harness.loadAndWait(url));
    auto evaluate = [&](const std::string& script) {
        return harness.view().stringByEvaluatingJavaScriptFromString(script);
    };
    // The value is -1 until the login callback runs, so "0" can only come from a reported login.
    ASSERT_TRUE(harness.runUntil([&] { return evaluate("String(chat.login)") == "0"; }));

    Peer peer;
    peer.jabber.jabberLogin("peer", "peer-password", "localhost", server.port());
    ASSERT_TRUE(harness.runUntil([&] { return peer.loggedIn; }));
    // The quotes, ampersand, percent sign and Chinese characters would be damaged by faulty
    // escaping on the way into the script or the XML stream, or by a wrong encoding.
    peer.jabber.jabberSendMessage("hello 'page' & 100% 你好", "page");
    ASSERT_TRUE(harness.runUntil([&] { return peer.messages.size() == 1; }));
    EXPECT_EQ(peer.messages[0], "page@localhost/vorn:echo hello 'page' & 100% 你好");
    EXPECT_EQ(evaluate("chat.heard[0]"), "peer@localhost/vorn:hello 'page' & 100% 你好");
}

}  // namespace
}  // namespace tessera
