/*
 * Tests the update check from the request address to the dictionary made from the XML reply,
 * against a local development server. Most tests go one of two ways: through UpdateChecks, which
 * builds the address from a widget record and finds the HTTP client in the platform services, or
 * straight to UpdateParser with a finished address. Both answer through a completion run by the
 * main loop, so the helpers keep the loop running until it has been called. A missing dictionary
 * means that no usable reply came, while a reply with an error status still gives one.
 */
#include "widget/UpdateParser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "RunUntil.h"
#include "WidgetTestSupport.h"
#include "app/devserver/DevPlatformServer.h"
#include "backends/soup/SoupHttpClient.h"
#include "platform/Platform.h"
#include "widget/UpdateCheck.h"

namespace tessera {
namespace {

using namespace std::chrono_literals;
using soup::DevPlatformServer;
using soup::ServerFailure;
using testing::ConsoleCapture;
using testing::EnvironmentScope;

class UpdateCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto started = DevPlatformServer::start({});
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
        savedPlatform = platform();
        // UpdateChecks is not handed an HTTP client, so this fixture's client is put into a copy
        // of the platform services. The other services stay as they were.
        Platform services = savedPlatform;
        services.http = &http;
        setPlatform(services);
        widget.appId = "app 1";
        widget.ver = "1.0";
        widget.updateUrl = server->address() + "/update";
    }
    // The platform holds a pointer to this fixture's HTTP client, so it has to be restored before
    // the fixture is destroyed.
    void TearDown() override { setPlatform(savedPlatform); }

    // Runs a check the way the widget plug-in does, and waits for its answer.
    std::optional<UpdateDict> check(const WWidget& record) {
        std::optional<UpdateDict> result;
        bool answered = false;
        // Declared after the two variables its completion writes to, so it is destroyed first. A
        // check that outlasts the wait is then cancelled and does not write to variables that are
        // gone.
        UpdateChecks checks;
        checks.wgtUpdate(record, [&](std::optional<UpdateDict> reply) {
            result = std::move(reply);
            answered = true;
        });
        // This holds for checks that cannot be sent as well: the caller gets control back before
        // the completion runs.
        EXPECT_FALSE(answered) << "answers come from the loop";
        EXPECT_TRUE(testing::runLoopUntil([&] { return answered; }));
        EXPECT_EQ(checks.runningChecks(), 0u);
        return result;
    }

    std::optional<UpdateDict> parse(const std::string& address,
                                    std::chrono::milliseconds timeout = 5s) {
        std::optional<UpdateDict> result;
        bool answered = false;
        // Declared last for the same reason as the checks above. The address is used as given,
        // without app id, version or platform added.
        UpdateParser parser(&http);
        parser.timeout = timeout;
        parser.initwithReqData(address, [&](std::optional<UpdateDict> reply) {
            result = std::move(reply);
            answered = true;
        });
        EXPECT_TRUE(testing::runLoopUntil([&] { return answered; }));
        return result;
    }

    EnvironmentScope scope;
    ConsoleCapture console;
    soup::SoupHttpClient http;
    std::unique_ptr<DevPlatformServer> server;
    Platform savedPlatform;
    WWidget widget;
};

TEST_F(UpdateCheckTest, TheRequestAddressAppendsToAnAddressWithOrWithoutAQuery) {
    auto plain = check(widget);
    ASSERT_TRUE(plain);
    widget.updateUrl = server->address() + "/update?channel=beta";
    auto withQuery = check(widget);
    ASSERT_TRUE(withQuery);

    ASSERT_EQ(server->requests().size(), 2u);
    // The parameters follow a question mark when the address has no query, and an ampersand when
    // it has one. The space in the app id becomes %20.
    EXPECT_EQ(server->requests()[0].rawQuery, "appId=app%201&ver=1.0&platform=0");
    EXPECT_EQ(server->requests()[1].rawQuery, "channel=beta&appId=app%201&ver=1.0&platform=0");
    EXPECT_TRUE(console.contains("requestUrl=" + server->address() +
                                 "/update?appId=app%201&ver=1.0&platform=0"));
}

TEST_F(UpdateCheckTest, NoRequestWithoutRecordAppIdVersionOrHttpAddress) {
    // Each round clears one field through its member pointer and leaves the others filled, so that
    // field alone must stop the request.
    for (auto field : {&WWidget::appId, &WWidget::ver, &WWidget::updateUrl}) {
        WWidget incomplete = widget;
        incomplete.*field = std::nullopt;
        EXPECT_EQ(check(incomplete), std::nullopt);
    }
    WWidget notHttp = widget;
    // A secure address, another scheme and a text with no scheme at all are turned down alike.
    for (const char* address : {"https://127.0.0.1/update", "ftp://x/update", "update"}) {
        notHttp.updateUrl = address;
        EXPECT_EQ(check(notHttp), std::nullopt);
    }
    EXPECT_TRUE(console.contains("xmlData=(null)"));
    EXPECT_TRUE(server->requests().empty());

    // Without an HTTP client nothing is sent either.
    Platform services = platform();
    services.http = nullptr;
    setPlatform(services);
    EXPECT_EQ(check(widget), std::nullopt);
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(UpdateCheckTest, AnOfferedUpdateFillsTheDictionary) {
    // The fields are the version, file name, download address and size of the offer, in that
    // order.
    server->setUpdate("app 1", {"2.0", "app-2.0.zip", "http://example.test/app-2.0.zip", "1234"});
    auto reply = check(widget);
    ASSERT_TRUE(reply);
    // The status is a number, whereas values taken from the XML stay texts, the file size
    // included.
    EXPECT_EQ(*reply, UpdateDict({{"statusCode", 200},
                                  {"updateFileName", "app-2.0.zip"},
                                  {"updateFileUrl", "http://example.test/app-2.0.zip"},
                                  {"fileSize", "1234"},
                                  {"version", "2.0"},
                                  // The root's text is the last text read before its end.
                                  {"update", "2.0"}}));
    EXPECT_TRUE(console.contains("[XMLparser success]"));

    // The offered version itself gets "no update": only the status.
    widget.ver = "2.0";
    EXPECT_EQ(check(widget), UpdateDict({{"statusCode", 200}}));
}

struct ReplyCase {
    const char* name;
    int status;
    std::string body;
    // No value means that the completion gets no dictionary at all.
    std::optional<UpdateDict> expected;
};

TEST_F(UpdateCheckTest, RepliesBecomeDictionaries) {
    // The status goes in first, so a reply that is not XML still gives a dictionary, but an empty
    // body gives none even with status 200. In otherWhitespace the text before fileSize is dropped
    // when that element starts; after its end the text is still "12", the line feed is added, and
    // r is stored as "12\n". In brokenPartWay version is stored at its end tag, but the mismatched
    // end tag stops the parser before oops or r gets an entry.
    const ReplyCase cases[] = {
        {"notFound", 404, "<error>gone</error>",
         UpdateDict({{"statusCode", 404}, {"error", "gone"}})},
        {"notXml", 200, "no update here", UpdateDict({{"statusCode", 200}})},
        {"empty", 200, "", std::nullopt},
        {"emptyRoot", 200, "<r/>", UpdateDict({{"statusCode", 200}, {"r", ""}})},
        // Attributes go in at the element start; the text stored at its end wins. The
        // current text is cleared only at element starts, so the root ends with its last
        // child's text.
        {"attributeAndText", 200, "<r><version version=\"attr\" size=\"9\">text</version></r>",
         UpdateDict({{"statusCode", 200}, {"version", "text"}, {"size", "9"}, {"r", "text"}})},
        // The line feed and tab between elements are not text.
        {"indented", 200, "<r>\n\t<fileSize>12</fileSize>\n\t</r>",
         UpdateDict({{"statusCode", 200}, {"fileSize", "12"}, {"r", "12"}})},
        {"otherWhitespace", 200, "<r>\n  <fileSize>12</fileSize>\n</r>",
         UpdateDict({{"statusCode", 200}, {"fileSize", "12"}, {"r", "12\n"}})},
        // What was read before the fault stays.
        {"brokenPartWay", 200, "<r><version>3</version><oops></r>",
         UpdateDict({{"statusCode", 200}, {"version", "3"}})},
        {"notUtf8", 200, "<r><version>\xff</version></r>", UpdateDict({{"statusCode", 200}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = std::string("/update/") + c.name;
        // Each case has its own path, so one reply cannot be taken for another's.
        server->setReply(path, c.status, c.body);
        EXPECT_EQ(parse(server->address() + path), c.expected);
    }
}

TEST_F(UpdateCheckTest, FailedRequestsGiveNoValue) {
    // Longer than the one-second timeout given below, so the slow server counts as a failed
    // request.
    server->setSlowDelay(3s);
    for (ServerFailure failure : {ServerFailure::Refuse, ServerFailure::CloseConnection,
                                  ServerFailure::Huge, ServerFailure::Slow}) {
        SCOPED_TRACE(soup::serverFailureName(failure));
        server->setFailure(failure);
        EXPECT_EQ(parse(server->address() + "/update?appId=a&ver=1", 1s), std::nullopt);
        server->setFailure(ServerFailure::None);
    }
    // Status 500 is a complete reply and so gives a dictionary with that status, unlike the
    // connection failures and the oversized reply above.
    server->setFailure(ServerFailure::Status500);
    auto failed = parse(server->address() + "/update?appId=a&ver=1");
    ASSERT_TRUE(failed);
    EXPECT_EQ((*failed)["statusCode"], 500);
}

// The owner goes while its checks wait for the server, and while one waits to be told it
// cannot be sent: no completion runs afterwards, also once the reply would have arrived.
TEST_F(UpdateCheckTest, ChecksGoneWithTheirOwnerNeverAnswer) {
    server->setSlowDelay(300ms);
    server->setFailure(ServerFailure::Slow);
    int answers = 0;
    {
        WWidget incomplete = widget;
        incomplete.ver.reset();
        UpdateChecks checks;
        checks.wgtUpdate(incomplete, [&](std::optional<UpdateDict>) { ++answers; });
        // The check cannot be sent, but it counts as running until the loop has delivered its
        // answer. The owner goes at the end of this block, before the loop runs again.
        EXPECT_EQ(checks.runningChecks(), 1u);
    }
    {
        UpdateChecks checks;
        checks.wgtUpdate(widget, [&](std::optional<UpdateDict>) { ++answers; });
        // Once the server has the request, leaving the block destroys the owner while the reply is
        // still being held back.
        ASSERT_TRUE(testing::runLoopUntil([&] { return server->countRequests("/update") == 1; }));
    }
    // Longer than the server's delay of 300 ms, so a late reply would have raised the count by
    // now.
    testing::runLoopFor(800ms);
    EXPECT_EQ(answers, 0);

    // Checks of one owner run side by side, and each is answered.
    server->setFailure(ServerFailure::None);
    // The count is still 0 here and grows only for answers with a dictionary, so reaching 3 means
    // that all three checks got one.
    UpdateChecks checks;
    for (int i = 0; i < 3; ++i) {
        checks.wgtUpdate(widget,
                         [&](std::optional<UpdateDict> reply) { answers += reply ? 1 : 0; });
    }
    ASSERT_TRUE(testing::runLoopUntil([&] { return answers == 3; }));
    EXPECT_EQ(checks.runningChecks(), 0u);
}

}  // namespace
}  // namespace tessera
