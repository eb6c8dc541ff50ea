#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "../../../servers/MainLoopDeadline.h"
#include "WidgetPluginTestSupport.h"
#include "app/devserver/DevPlatformServer.h"
#include "backends/soup/SoupHttpClient.h"
#include "plugins/widget/EUExWidget.h"

namespace tessera {
namespace {

using testing::BrowserStage;
using testing::FakeWebContent;

// The main widget names the loopback platform server as its update address; the server
// answers on this thread's main context while the check runs on its worker.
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

    // Runs the main context until the worker has posted its answer, then delivers it.
    // The fake main loop does not wake the main context, so a short repeating source keeps
    // the wait looking at it.
    void deliverAnswer() {
        guint ticker = g_timeout_add(
            5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
        bool posted = testing::runLoopUntil([&] { return test.mainLoop.pendingPosted() > 0; });
        g_source_remove(ticker);
        ASSERT_TRUE(posted);
        test.mainLoop.runPosted();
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
    deliverAnswer();
    EXPECT_EQ(lastStatement(rootPage()), answer(R"({"result":1})"));
    ASSERT_EQ(server->countRequests("/update"), 1u);
    EXPECT_EQ(server->requests().back().query.at("appId"), "main1");
    EXPECT_EQ(server->requests().back().query.at("ver"), "1.0");

    server->setUpdate("main1", {"2.0", "main1.zip", "http://h/main1.zip", "2048"});
    run(root(), "uexWidget.checkUpdate");
    deliverAnswer();
    EXPECT_EQ(
        lastStatement(rootPage()),
        answer(
            R"({"result":0,"name":"main1.zip","url":"http://h/main1.zip","size":"2048","version":"2.0"})"));

    server->setFailure(soup::ServerFailure::Status500);
    run(root(), "uexWidget.checkUpdate");
    deliverAnswer();
    EXPECT_EQ(lastStatement(rootPage()), answer(R"({"result":2})"));

    server->setFailure(soup::ServerFailure::Refuse);
    run(root(), "uexWidget.checkUpdate");
    deliverAnswer();
    EXPECT_EQ(lastStatement(rootPage()), answer(R"({"result":2})"));

    // A widget without a version is answered at once, without a request.
    auto unversioned = std::make_shared<WWidget>(*manager().mainWidget());
    unversioned->ver.reset();
    auto view = looseView(unversioned);
    run(*view, "uexWidget.checkUpdate");
    EXPECT_EQ(lastStatement(BrowserStage::pageOf(*view)), answer(R"({"result":3})"));
    EXPECT_EQ(test.mainLoop.pendingPosted(), 0u);
}

TEST_F(CheckUpdate, TheAnswerReachesTheViewsNewPageAndNeverAGoneView) {
    run(root(), "uexWidget.checkUpdate");
    rootPage().navigate("file:///other.html");
    rootPage().clearStatements();
    deliverAnswer();
    EXPECT_EQ(rootPage().statements(), (std::vector<std::string>{answer(R"({"result":1})")}));

    auto view = looseView(manager().mainWidget());
    run(*view, "uexWidget.checkUpdate");
    view.reset();
    deliverAnswer();
    EXPECT_EQ(test.mainLoop.pendingPosted(), 0u);
    EXPECT_EQ(rootPage().statements().size(), 1u) << "no other page hears of it";
}

}  // namespace
}  // namespace tessera
