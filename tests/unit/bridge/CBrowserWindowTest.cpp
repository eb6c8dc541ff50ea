#include "bridge/CBrowserWindow.h"

#include <gtest/gtest.h>

#include "RecordingPlugin.h"
#include "bridge/BridgeScript.h"
#include "browser/EBrowserView.h"
#include "doubles/ConsoleCapture.h"
#include "doubles/TestPlatform.h"

namespace tessera {
namespace {

using testing::FakeWebContent;
using testing::PluginLog;

// The statements are spelled out here, not taken from bridge/BridgeStatements.h: the
// bridge script in the page answers exactly these.
constexpr const char* kLength = "uex.queue.commands.length;";
constexpr const char* kTakeHead = "uex.queue.commands.shift()[0];";
constexpr const char* kDropHead = "uex.queue.commands.shift();";

class CommandRoads : public ::testing::Test {
  protected:
    CommandRoads() {
        testing::installRecordingPlugin(view, "uexTest", 0, log);
        testing::installRecordingPlugin(view, "uexOther", 5, log);
    }

    testing::TestPlatform test;
    testing::ConsoleCapture console;
    std::shared_ptr<PluginLog> log = std::make_shared<PluginLog>();
    EBrowserView view{Rect{0, 0, 320, 480},  nullptr, nullptr, nullptr, "root",
                      F_EBRW_VIEW_TYPE_MAIN, nullptr};
    FakeWebContent& page = *test.webContents.last();
};

TEST_F(CommandRoads, NavigationOfTypeOtherRunsTheCommandOnceDropsTheHeadAndIsRefused) {
    const std::string url = "uex://uexTest.callback?x&y";
    page.queueCommand(url);

    EXPECT_FALSE(page.requestNavigation(url, NavigationType::Other));

    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.callback(x|y)"}));
    EXPECT_TRUE(page.queuedCommands().empty());
    // The head is dropped without waiting, and before the command's own callback.
    ASSERT_EQ(page.evaluations().size(), 2u);
    EXPECT_EQ(page.evaluations()[0].script, kDropHead);
    EXPECT_FALSE(page.evaluations()[0].waited);
    EXPECT_EQ(page.evaluations()[1].script, "cb(x)");
    // The queue is not drained on this road.
    EXPECT_EQ(page.countOf(kLength), 0u);
}

TEST_F(CommandRoads, TheSameUrlReachedByALinkIsDrainedFromTheQueueAndAllowed) {
    const std::string url = "uex://uexTest.run?1";
    page.queueCommand(url);

    EXPECT_TRUE(page.requestNavigation(url, NavigationType::LinkClicked));

    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.run(1)"}));
    EXPECT_TRUE(page.queuedCommands().empty());
    EXPECT_EQ(page.statements(), (std::vector<std::string>{kLength, kTakeHead}));
    EXPECT_EQ(page.countOf(kDropHead), 0u);
}

TEST_F(CommandRoads, OneRequestDrainsEveryQueuedCommandInOrder) {
    page.queueCommand("uex://uexTest.run?1");
    page.queueCommand("uex://uexOther.two?a&b");
    page.queueCommand("uex://uexTest.run");

    EXPECT_TRUE(page.requestNavigation("http://example.com/next.html", NavigationType::Other));

    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"uexTest.run(1)", "uexOther.two(a|b)", "uexTest.run()"}));
    EXPECT_EQ(page.statements(),
              (std::vector<std::string>{kLength, kTakeHead, kTakeHead, kTakeHead}));
}

TEST_F(CommandRoads, CommandsQueuedDuringADrainWaitForTheNextOne) {
    auto& first = static_cast<testing::RecordingPlugin&>(*view.meUExManager->plugin("uexTest"));
    bool queuedOnce = false;
    first.onCall = [&] {
        if (!queuedOnce) {
            queuedOnce = true;
            page.queueCommand("uex://uexOther.run?late");
        }
    };
    page.queueCommand("uex://uexTest.run?1");
    page.queueCommand("uex://uexTest.run?2");

    page.requestNavigation("http://example.com/", NavigationType::LinkClicked);

    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.run(1)", "uexTest.run(2)"}));
    EXPECT_EQ(page.countOf(kLength), 1u);
    EXPECT_EQ(page.queuedCommands(), (std::deque<std::string>{"uex://uexOther.run?late"}));

    page.requestNavigation("http://example.com/", NavigationType::LinkClicked);
    EXPECT_EQ(log->calls.back(), "uexOther.run(late)");
}

TEST_F(CommandRoads, EntriesThatAreNotCommandsAreDroppedSilently) {
    for (const char* entry : {"http://example.com/?uexTest.run", "uex://uexTest?x", "", "not a url",
                              "uex://uexMissing.run?1", "uex://uexTest.unknown"}) {
        page.queueCommand(entry);
    }
    page.queueCommand("uex://uexTest.run?last");

    EXPECT_TRUE(page.requestNavigation("about:blank", NavigationType::Other));

    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.run(last)"}));
    EXPECT_TRUE(page.queuedCommands().empty());
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(CommandRoads, AQueuedCommandThatIsNotUtf8IsDroppedWithOneConsoleLine) {
    page.queueCommand("uex://uexTest.run?%FF");
    page.queueCommand("uex://uexTest.run?ok");

    page.requestNavigation("http://example.com/", NavigationType::LinkClicked);

    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.run(ok)"}));
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("uexTest.run"), std::string::npos);
}

TEST_F(CommandRoads, ADirectCommandThatIsNotUtf8KeepsTheQueueInStepAndIsRefused) {
    const std::string bad = "uex://uexTest.run?%C3%28";
    page.queueCommand(bad);
    page.queueCommand("uex://uexTest.run?next");

    EXPECT_FALSE(page.requestNavigation(bad, NavigationType::Other));

    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(page.statements(), (std::vector<std::string>{kDropHead}));
    EXPECT_EQ(page.queuedCommands(), (std::deque<std::string>{"uex://uexTest.run?next"}));
    EXPECT_EQ(console.lines().size(), 1u);
}

TEST_F(CommandRoads, ACommandUrlWithoutAMethodIsNotADirectCommand) {
    page.queueCommand("uex://uexTest.run?queued");

    EXPECT_TRUE(page.requestNavigation("uex://uexTest?x", NavigationType::Other));

    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.run(queued)"}));
}

TEST_F(CommandRoads, AQueueLengthThatIsNotANumberDrainsNothing) {
    page.setScriptHandler([](const std::string& script) -> std::optional<std::string> {
        if (script == kLength) {
            return std::string("undefined");
        }
        return std::nullopt;
    });
    page.queueCommand("uex://uexTest.run?1");

    EXPECT_TRUE(page.requestNavigation("http://example.com/", NavigationType::Reload));

    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(page.countOf(kTakeHead), 0u);
}

// Closes the view that owns it (as closing a window does) and counts its calls.
class ClosingPlugin final : public EUExBase {
  public:
    ClosingPlugin(PageChannel& page, std::unique_ptr<EBrowserView>& owner, int& calls)
        : EUExBase(page), owner_(owner), calls_(calls) {
        declareMethods<ClosingPlugin>({{"close", 0, &ClosingPlugin::close}});
    }

    void close() {
        ++calls_;
        owner_.reset();  // destroys this plug-in too: touch nothing afterwards
    }

  private:
    std::unique_ptr<EBrowserView>& owner_;
    int& calls_;
};

TEST_F(CommandRoads, ACommandThatClosesItsViewEndsTheDrain) {
    auto owned = std::make_unique<EBrowserView>(Rect{}, nullptr, nullptr, nullptr, "doomed",
                                                F_EBRW_VIEW_TYPE_MAIN, nullptr);
    FakeWebContent* doomedPage = test.webContents.last();
    int calls = 0;
    owned->meUExManager->replacePlugin("uexTest",
                                       std::make_unique<ClosingPlugin>(*owned, owned, calls));
    doomedPage->queueCommand("uex://uexTest.close");
    doomedPage->queueCommand("uex://uexTest.close");

    EXPECT_TRUE(doomedPage->requestNavigation("http://example.com/", NavigationType::LinkClicked));

    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(CBrowserWindowWithoutView, AllowsEveryNavigation) {
    CBrowserWindow delegate(nullptr);
    EXPECT_TRUE(delegate.webViewShouldStartLoad("uex://uexWindow.close", NavigationType::Other));
    delegate.flushCommandQueue();
}

}  // namespace
}  // namespace tessera
