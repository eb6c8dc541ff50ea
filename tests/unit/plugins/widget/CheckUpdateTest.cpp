#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "RunUntil.h"
#include "WidgetPluginTestSupport.h"
#include "app/devserver/DevPlatformServer.h"
#include "backends/soup/SoupHttpClient.h"
#include "plugins/widget/EUExWidget.h"

namespace tessera {
namespace {

using testing::BrowserStage;
using testing::FakeWebContent;

// The main widget names the loopback platform server as its update address; the server
// and the check both run on this thread's main context.
class CheckUpdate : public testing::WidgetPluginTest {
  protected:
    void prepare() override {
        auto started = soup::DevPlatformServer::start({});
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
        Platform services = platform();
        services.http = &http;
        setPlatform(services);
        mainConfigExtra = "<updateUrl>" + server->address() + "/update</updateUrl>";
    }

    // Runs the main context until the page has heard one more statement.
    void deliverAnswer(FakeWebContent& page) {
        size_t before = page.statements().size();
        ASSERT_TRUE(testing::runLoopUntil([&] { return page.statements().size() > before; }));
    }

    static std::string answer(const std::string& json) {
        return textCallback("uexWidget.cbCheckUpdate", 1, json);
    }

    soup::SoupHttpClient http;
    std::unique_ptr<soup::DevPlatformServer> server;
};

TEST_F(CheckUpdate, AnswersZeroToThree) {
    run(root(), "uexWidget.checkUpdate");
    EXPECT_TRUE(rootPage().statements().empty()) << "the answer comes later";
    deliverAnswer(rootPage());
    EXPECT_EQ(lastStatement(rootPage()), answer(R"({"result":1})"));
    ASSERT_EQ(server->countRequests("/update"), 1u);
    EXPECT_EQ(server->requests().back().query.at("appId"), "main1");
    EXPECT_EQ(server->requests().back().query.at("ver"), "1.0");

    server->setUpdate("main1", {"2.0", "main1.zip", "http://h/main1.zip", "2048"});
    run(root(), "uexWidget.checkUpdate");
    deliverAnswer(rootPage());
    EXPECT_EQ(
        lastStatement(rootPage()),
        answer(
            R"({"result":0,"name":"main1.zip","url":"http://h/main1.zip","size":"2048","version":"2.0"})"));

    server->setFailure(soup::ServerFailure::Status500);
    run(root(), "uexWidget.checkUpdate");
    deliverAnswer(rootPage());
    EXPECT_EQ(lastStatement(rootPage()), answer(R"({"result":2})"));

    server->setFailure(soup::ServerFailure::Refuse);
    run(root(), "uexWidget.checkUpdate");
    deliverAnswer(rootPage());
    EXPECT_EQ(lastStatement(rootPage()), answer(R"({"result":2})"));

    // A widget without a version is answered at once, without a request.
    auto unversioned = std::make_shared<WWidget>(*manager().mainWidget());
    unversioned->ver.reset();
    auto view = looseView(unversioned);
    run(*view, "uexWidget.checkUpdate");
    EXPECT_EQ(BrowserStage::pageOf(*view).statements(),
              (std::vector<std::string>{answer(R"({"result":3})")}));
    testing::runLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(BrowserStage::pageOf(*view).statements().size(), 1u);
}

TEST_F(CheckUpdate, TheAnswerReachesTheViewsNewPage) {
    run(root(), "uexWidget.checkUpdate");
    rootPage().navigate("file:///other.html");
    rootPage().clearStatements();
    deliverAnswer(rootPage());
    EXPECT_EQ(rootPage().statements(), (std::vector<std::string>{answer(R"({"result":1})")}));
}

// The view (and with it the plug-in) goes while its check waits for a slow server: the
// reply that arrives later reaches nothing, not even the main loop.
TEST_F(CheckUpdate, AViewThatGoesWithItsCheckInFlightIsNeverCalledBack) {
    server->setSlowDelay(std::chrono::milliseconds(300));
    server->setFailure(soup::ServerFailure::Slow);
    auto view = looseView(manager().mainWidget());
    run(*view, "uexWidget.checkUpdate");
    ASSERT_TRUE(testing::runLoopUntil([&] { return server->countRequests("/update") == 1; }));
    view.reset();
    testing::runLoopFor(std::chrono::milliseconds(800));
    EXPECT_EQ(test.mainLoop.pendingPosted(), 0u) << "the answer still went to the main loop";
    EXPECT_TRUE(rootPage().statements().empty()) << "no other page hears of it";
}

}  // namespace
}  // namespace tessera
