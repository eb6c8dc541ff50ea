/*
 * Drives the roads by which a command URL in a page reaches the plug-ins: a navigation to the
 * command itself, a drain of the page's queue set off by another navigation, and a message posted
 * with the page's token. The fixture loads a local page into a view over a fake web content, and
 * its plug-ins write to one shared log. Tests queue or post commands, then compare the log, the
 * statements evaluated, what is still queued and the console lines. Further tests cover which URLs
 * get the bridge, a command that destroys its own view, and a delegate without a view.
 */
#include "bridge/CBrowserWindow.h"

#include <gtest/gtest.h>

#include "RecordingPlugin.h"
#include "bridge/BridgeScript.h"
#include "bridge/PageAccess.h"
#include "browser/EBrowserView.h"
#include "doubles/ConsoleCapture.h"
#include "doubles/TestPlatform.h"
#include "widget/WWidget.h"

namespace tessera {
namespace {

using testing::FakeWebContent;
using testing::PluginLog;

// The statements are spelled out here, not taken from bridge/BridgeStatements.h: the
// bridge script in the page answers exactly these.
constexpr const char* kDrain =
    "if(window.uex&&uex.queue&&typeof uex.queue.drain==='function'){uex.queue.drain();}";
// The URL is pasted between single quotes unescaped, so the expected text only fits URLs without
// quotes or backslashes.
std::string runHead(const std::string& url) {
    return "if(window.uex&&uex.queue&&typeof uex.queue.runHead==='function'){uex.queue.runHead('" +
           url + "');}";
}

class CommandRoads : public ::testing::Test {
  protected:
    CommandRoads() {
        testing::installRecordingPlugin(view, "uexTest", 0, log);
        testing::installRecordingPlugin(view, "uexOther", 5, log);
        showPage("file://" + test.home() + "/index.html");
    }

    // The page has loaded (and got its token); what it took to get there is forgotten.
    void showPage(const std::string& url) {
        // The URL is set before the load starts because it decides whether the page gets a token:
        // a page outside the application ends up with none.
        page.setCurrentUrl(url);
        page.simulateStart();
        page.simulateFinish();
        // Clearing after the load lets tests compare whole lists. log->calls is kept, so calls add
        // up when a test shows a second page.
        page.clearStatements();
        log->cleaned.clear();
        console.clear();
    }

    bool anyEvaluationWaited() const {
        for (const auto& evaluation : page.evaluations()) {
            if (evaluation.waited) {
                return true;
            }
        }
        return false;
    }

    testing::TestPlatform test;
    testing::ConsoleCapture console;
    // Declared before the view, so the override is already in place while the view is built and is
    // lifted only after the view is gone.
    ScopedBridgeScriptOverride noBridge{std::nullopt};
    // Both plug-ins write to this one log, which is what makes the order of calls across plug-ins
    // comparable.
    std::shared_ptr<PluginLog> log = std::make_shared<PluginLog>();
    EBrowserView view{Rect{0, 0, 320, 480},  nullptr, nullptr, nullptr, "root",
                      F_EBRW_VIEW_TYPE_MAIN, nullptr};
    // Must follow view: last() is the web content made for it. The reference stays on that page
    // even when a test builds another view later.
    FakeWebContent& page = *test.webContents.last();
};

TEST_F(CommandRoads, NavigationOfTypeOtherRunsTheQueueHeadOnceAndIsRefused) {
    // The query is split at "&", so x&y arrives as two arguments and is logged as (x|y).
    const std::string url = "uex://uexTest.callback?x&y";
    page.queueCommand(url);

    EXPECT_FALSE(page.requestNavigation(url, NavigationType::Other));

    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.callback(x|y)"}));
    EXPECT_TRUE(page.queuedCommands().empty());
    // The page is asked (without waiting) to hand its head over; the command's own
    // callback follows.
    EXPECT_EQ(page.statements(), (std::vector<std::string>{runHead(url), "cb(x)"}));
    EXPECT_FALSE(anyEvaluationWaited());
    // The queue is not drained on this road.
    EXPECT_EQ(page.countOf(kDrain), 0u);
}

// A frame of another origin inside the page has no place in the page's queue: its
// navigation to a command URL runs nothing.
TEST_F(CommandRoads, ANavigationToACommandThatIsNotTheQueueHeadRunsNothing) {
    page.queueCommand("uex://uexTest.run?queued");

    EXPECT_FALSE(page.requestNavigation("uex://uexTest.run?framed", NavigationType::Other));

    // A mismatch with the head leaves the queue untouched as well, so the queued command is still
    // there for a later drain.
    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(page.queuedCommands(), (std::deque<std::string>{"uex://uexTest.run?queued"}));
}

TEST_F(CommandRoads, TheSameUrlReachedByALinkIsDrainedFromTheQueueAndAllowed) {
    const std::string url = "uex://uexTest.run?1";
    page.queueCommand(url);

    // Only the navigation type differs from a direct command. The URL runs once, because it was
    // queued, and the navigation itself is allowed.
    EXPECT_TRUE(page.requestNavigation(url, NavigationType::LinkClicked));

    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.run(1)"}));
    EXPECT_TRUE(page.queuedCommands().empty());
    EXPECT_EQ(page.statements(), (std::vector<std::string>{kDrain}));
    EXPECT_EQ(page.countOf(runHead(url)), 0u);
}

// The decision only asks the page to hand its queue over: a page waiting for the
// decision (a fragment navigation is decided while the page waits) could never answer.
TEST_F(CommandRoads, OneRequestDrainsEveryQueuedCommandInOrderWithoutWaitingForThePage) {
    page.queueCommand("uex://uexTest.run?1");
    page.queueCommand("uex://uexOther.two?a&b");
    // Without a query the command runs with no arguments, logged as run().
    page.queueCommand("uex://uexTest.run");

    EXPECT_TRUE(page.requestNavigation("file:///x/next.html#a", NavigationType::Other));

    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"uexTest.run(1)", "uexOther.two(a|b)", "uexTest.run()"}));
    EXPECT_EQ(page.statements(), (std::vector<std::string>{kDrain}));
    EXPECT_FALSE(anyEvaluationWaited());
}

TEST_F(CommandRoads, CommandsQueuedDuringADrainWaitForTheNextOne) {
    // The cast holds because the fixture installed a RecordingPlugin under this name.
    auto& first = static_cast<testing::RecordingPlugin&>(*view.meUExManager->plugin("uexTest"));
    bool queuedOnce = false;
    // The flag limits this to one late command: run(1) queues it and run(2) does not. Without it,
    // two would be left over.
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
    EXPECT_EQ(page.queuedCommands(), (std::deque<std::string>{"uex://uexOther.run?late"}));

    // A second navigation is needed to start the drain that picks up the late command.
    page.requestNavigation("http://example.com/", NavigationType::LinkClicked);
    EXPECT_EQ(log->calls.back(), "uexOther.run(late)");
}

TEST_F(CommandRoads, EntriesThatAreNotCommandsAreDroppedSilently) {
    // These fail in different ways: another scheme, no method, empty, no URL at all, a plug-in
    // that is not installed, an unknown method. The valid command queued after them shows that the
    // drain carries on past each.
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
    // %FF decodes to a byte that never occurs in UTF-8.
    page.queueCommand("uex://uexTest.run?%FF");
    page.queueCommand("uex://uexTest.run?ok");

    page.requestNavigation("http://example.com/", NavigationType::LinkClicked);

    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.run(ok)"}));
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("uexTest.run"), std::string::npos);
}

TEST_F(CommandRoads, ADirectCommandThatIsNotUtf8KeepsTheQueueInStepAndIsRefused) {
    // %C3 opens a two-byte sequence, but %28 is "(" and not a continuation byte, so the decoded
    // text is not UTF-8.
    const std::string bad = "uex://uexTest.run?%C3%28";
    page.queueCommand(bad);
    page.queueCommand("uex://uexTest.run?next");

    EXPECT_FALSE(page.requestNavigation(bad, NavigationType::Other));

    EXPECT_TRUE(log->calls.empty());
    // The page is still told to take its head off, though nothing runs. Otherwise the bad entry
    // would stay in front and the next direct command would not match the head.
    EXPECT_EQ(page.statements(), (std::vector<std::string>{runHead(bad)}));
    EXPECT_EQ(page.queuedCommands(), (std::deque<std::string>{"uex://uexTest.run?next"}));
    EXPECT_EQ(console.lines().size(), 1u);
}

TEST_F(CommandRoads, ACommandUrlWithoutAMethodIsNotADirectCommand) {
    page.queueCommand("uex://uexTest.run?queued");

    // With no method after the object this counts as an ordinary navigation: it is allowed and
    // drains the queue like any other.
    EXPECT_TRUE(page.requestNavigation("uex://uexTest?x", NavigationType::Other));

    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.run(queued)"}));
}

// The message road: the bridge script posts each command with its page's token.
TEST_F(CommandRoads, MessagesOfThePageShownRunInOrderAndOthersAreRefusedWithOneLineEach) {
    const std::string token = page.pageToken();
    ASSERT_EQ(token.size(), 32u);

    page.postCommand("uex://uexTest.run?1");
    page.postCommand("uex://uexOther.two?a&b");
    // The forged token is also 32 characters long, so it is refused for its value and not for its
    // length.
    page.postCommand("uex://uexTest.run?forged", "0123456789abcdef0123456789abcdef");
    page.postCommand("uex://uexTest.run?none", "");

    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.run(1)", "uexOther.two(a|b)"}));
    EXPECT_EQ(console.lines().size(), 2u);

    // The next page commits: the old page's token is void from then on.
    showPage("file://" + test.home() + "/second.html");
    EXPECT_NE(page.pageToken(), token);
    page.postCommand("uex://uexTest.run?late", token);
    EXPECT_EQ(log->calls.size(), 2u);
    // showPage cleared the console, so this one line belongs to the message with the old token.
    EXPECT_EQ(console.lines().size(), 1u);
    page.postCommand("uex://uexTest.run?2");
    EXPECT_EQ(log->calls.back(), "uexTest.run(2)");
}

// The old page's last commands (from pagehide too) reach the plug-ins before they are
// cleaned for the next page, which happens when that page commits, not when it starts.
TEST_F(CommandRoads, CommandsOfTheOldPageRunBeforeTheCleanOfTheNext) {
    // Cleaned on every page change, as the file manager is.
    testing::installRecordingPlugin(view, "uexFileMgr", 9, log);
    // Only the start is reported here, not the commit, so the old page's token still holds for the
    // message that follows.
    page.client()->didStartLoad();
    page.postCommand("uex://uexTest.run?pagehide");
    EXPECT_TRUE(log->cleaned.empty());
    page.simulateCommit();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.run(pagehide)"}));
    // The fixture's two plug-ins are not in the list: a page change does not clean every plug-in.
    EXPECT_EQ(log->cleaned, (std::vector<std::string>{"uexFileMgr"}));
    EXPECT_TRUE(page.pageToken().empty());
}

TEST_F(CommandRoads, APageOutsideTheApplicationReachesNoPlugIn) {
    console.clear();
    showPage("http://127.0.0.1:1/elsewhere.html");
    EXPECT_TRUE(page.pageToken().empty());
    page.queueCommand("uex://uexTest.run?queued");

    // The command navigation is refused even though nothing runs, while the ordinary link below is
    // allowed.
    EXPECT_FALSE(page.requestNavigation("uex://uexTest.run?direct", NavigationType::Other));
    EXPECT_TRUE(
        page.requestNavigation("http://127.0.0.1:1/next.html", NavigationType::LinkClicked));
    page.postCommand("uex://uexTest.run?message", "");

    EXPECT_TRUE(log->calls.empty());
    // The page is not even asked for its queue, neither for the head nor for a drain.
    EXPECT_TRUE(page.statements().empty());
    EXPECT_EQ(console.lines().size(), 2u);
}

TEST(PageAccess, TheApplicationsFilesItsStartOriginAndListedOriginsGetTheBridge) {
    testing::TestPlatform test;
    WWidget web;
    web.indexUrl = "https://app.example.com/start/index.html";
    const std::vector<std::string> listed = {"http://127.0.0.1:8080", "https://other.example/"};
    struct Case {
        std::string url;
        const WWidget* widget;
        bool allowed;
    };
    // An origin matches on scheme, host and port: case in the host is ignored and :443 equals no
    // port for https, but :444 or plain http differs. The "/../" path begins with the home
    // directory yet leads out of it, so comparing prefixes alone would let it in.
    const std::vector<Case> cases = {
        {"file://" + test.home() + "/Documents/page.html", nullptr, true},
        {"file://" + test.bundle() + "/widget/index.html", nullptr, true},
        {"file://" + test.home() + "/../outside.html", nullptr, false},
        {"file:///etc/passwd", nullptr, false},
        {"https://app.example.com/other.html", &web, true},
        {"https://APP.example.com:443/x", &web, true},
        {"https://app.example.com:444/x", &web, false},
        {"http://app.example.com/x", &web, false},
        {"https://app.example.com/x", nullptr, false},
        {"http://127.0.0.1:8080/x.html", nullptr, true},
        {"http://127.0.0.1:8081/x.html", nullptr, false},
        {"https://other.example/deep/page", nullptr, true},
        {"about:blank", &web, false},
        {"data:text/html,hi", &web, false},
        {"", &web, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pageMayUseBridge(c.url, c.widget, listed), c.allowed) << c.url;
    }
}

// Closes the view that owns it (as closing a window does) and counts its calls.
class ClosingPlugin final : public EUExBase {
  public:
    static const MethodTable& methods() {
        static const MethodTable table =
            MethodTable::of<ClosingPlugin>({{"close", 0, &ClosingPlugin::close}});
        return table;
    }
    ClosingPlugin(PageChannel& page, std::unique_ptr<EBrowserView>& owner, int& calls)
        : EUExBase(page, methods()), owner_(owner), calls_(calls) {}

    void close() {
        // Counted before the reset, since calls_ is a member and goes away with the plug-in. The
        // integer it refers to belongs to the test and survives.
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
    // Taken right after the view is built, while its web content is the newest one.
    FakeWebContent* doomedPage = test.webContents.last();
    int calls = 0;
    // The plug-in gets the owning pointer by reference, so its reset empties the test's own
    // variable.
    owned->meUExManager->replacePlugin("uexTest",
                                       std::make_unique<ClosingPlugin>(*owned, owned, calls));
    doomedPage->setCurrentUrl("file://" + test.home() + "/index.html");
    doomedPage->simulateStart();
    doomedPage->simulateFinish();
    doomedPage->queueCommand("uex://uexTest.close");
    // If the drain went on after the first close, this one would reach a plug-in that no longer
    // exists. A count of 1 shows that it stops.
    doomedPage->queueCommand("uex://uexTest.close");

    EXPECT_TRUE(doomedPage->requestNavigation("http://example.com/", NavigationType::LinkClicked));

    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(CBrowserWindowWithoutView, AllowsEveryNavigation) {
    CBrowserWindow delegate(nullptr);
    // With a view, a URL of this form and type is taken as a direct command and refused. Without
    // one it passes as a plain navigation.
    EXPECT_TRUE(delegate.webViewShouldStartLoad("uex://uexWindow.close", NavigationType::Other));
    // Nothing to compare afterwards: the call only has to return without touching the null view.
    delegate.flushCommandQueue();
}

}  // namespace
}  // namespace tessera
