/*
 * Drives a FrontPageWatcher through loads, failures, timeouts and screenshots, and compares what
 * it tells its client with the expected lines. RecordingRun plays the client and keeps each call
 * as text, so one vector shows both content and order. The fixture launches a delegate whose front
 * page is fake web content; the tests finish or fail its load by hand. Time moves by advance on
 * the test main loop, which lets a test stand one millisecond before a limit and then exactly at
 * it.
 */
#include "app/shell/FrontPageWatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../browser/BrowserTestSupport.h"
#include "app/shell/TesseraPseudoDelegate.h"
#include "bridge/BridgeScript.h"
#include "browser/EBrowserController.h"

namespace tessera {
namespace {

using testing::FakeWebContent;

// Records what the watcher tells the program, in order.
class RecordingRun final : public FrontPageWatcherClient {
  public:
    void printLine(const std::string& line) override { said.push_back("out: " + line); }
    void printError(const std::string& line) override { said.push_back("err: " + line); }
    // Fails as often as screenshotFailures says and then succeeds. The attempt is recorded either
    // way, so tests can count the tries.
    bool saveScreenshot(const std::string& file, std::string& error) override {
        said.push_back("picture " + file);
        if (screenshotFailures > 0) {
            --screenshotFailures;
            error = "no frame drawn";
            return false;
        }
        return true;
    }
    void quit() override { said.push_back("quit"); }

    std::vector<std::string> said;
    int screenshotFailures = 0;
};

// Holds what one launch needs. Members are destroyed in reverse order of declaration, so the
// watcher goes before the delegate, the client and the main loop that it was given.
class FrontPage : public ::testing::Test {
  protected:
    void SetUp() override {
        test.writeBundleFile("widget/config.xml", testing::widgetConfig("main1"));
        test.writeBundleFile("widget/index.html", "<html>main</html>");
    }

    // Launches the system with a watcher, as the runner does.
    void launch(FrontPageWatchOptions options) {
        // A watcher of an earlier launch goes before the delegate it watches.
        watcher.reset();
        delegate = std::make_unique<TesseraPseudoDelegate>();
        // The watcher exists before the launch, but watchFrontPage is called after the launch has
        // succeeded; a failed ASSERT leaves this function without it.
        watcher = std::make_unique<FrontPageWatcher>(*delegate, test.mainLoop, run, options);
        ASSERT_TRUE(delegate->applicationDidFinishLaunchingWithOptions(LaunchOptions{}));
        watcher->watchFrontPage();
    }

    // The cast relies on the page content being the fake one. The reference belongs to the current
    // delegate, so it must not be kept across another launch.
    FakeWebContent& frontPage() {
        return static_cast<FakeWebContent&>(delegate->meBrwCtrler->frontBrowserView()->content());
    }

    // The start page's name in messages.
    std::string startPage() const {
        return *delegate->meBrwCtrler->mwWgtMgr->mainWidget()->indexUrl;
    }

    // Declared first, so the override is in place before the platform is built and lasts until the
    // other members are gone.
    ScopedBridgeScriptOverride noBridge{std::nullopt};
    testing::TestPlatform test;
    RecordingRun run;
    std::unique_ptr<TesseraPseudoDelegate> delegate;
    std::unique_ptr<FrontPageWatcher> watcher;
};

TEST_F(FrontPage, ALoadedPageIsAnnouncedPicturedAndEndsTheRun) {
    launch({.screenshot = "out.png", .screenshotDelayMs = 500, .exitAfterLoad = true});
    ASSERT_TRUE(frontPage().completeLoad());
    // The load is announced at once, while the picture and the end of the run need the main loop
    // to move on.
    EXPECT_EQ(run.said, (std::vector<std::string>{"out: front page loaded"}));
    test.mainLoop.advance(10000);
    EXPECT_EQ(run.said, (std::vector<std::string>{"out: front page loaded", "picture out.png",
                                                  "out: screenshot: out.png", "quit"}));
    EXPECT_EQ(watcher->exitStatus(), 0);
    // No timer may be left behind, and that includes the load deadline.
    EXPECT_EQ(test.mainLoop.pendingTimers(), 0u);
}

TEST_F(FrontPage, TheScreenshotWaitsForTheStartAndItsDelay) {
    launch({.screenshot = "out.png", .screenshotDelayMs = 2000});
    ASSERT_TRUE(frontPage().completeLoad());
    // Without exitAfterLoad nothing is announced and the run goes on after the picture.
    EXPECT_TRUE(run.said.empty());
    test.mainLoop.advance(1000);
    EXPECT_TRUE(run.said.empty()) << "the picture waits for its delay";
    test.mainLoop.advance(10000);
    EXPECT_EQ(run.said, (std::vector<std::string>{"picture out.png", "out: screenshot: out.png"}));
}

// The delay counts from the load, not from the end of the 3-second start image: a delay
// longer than the start image ends at the load plus the delay, a shorter one waits for
// the start image to go and the main frame to draw.
TEST_F(FrontPage, TheDelayCountsFromTheLoad) {
    for (int delay : {4000, 1000}) {
        SCOPED_TRACE(delay);
        run.said.clear();
        launch({.screenshot = "out.png", .screenshotDelayMs = delay});
        ASSERT_TRUE(frontPage().completeLoad());
        // With a delay of 1000 ms the start image decides, and the picture is due at 3000 ms plus
        // the settle time. With 4000 ms the delay itself decides, as long as the settle time is
        // not above 1000 ms.
        const int due = std::max(delay, 3000 + FrontPageWatcher::kStartGoneSettleMs);
        test.mainLoop.advance(due - 1);
        EXPECT_TRUE(run.said.empty());
        test.mainLoop.advance(1);
        EXPECT_EQ(run.said,
                  (std::vector<std::string>{"picture out.png", "out: screenshot: out.png"}));
    }
}

TEST_F(FrontPage, AScreenshotIsRetriedAndThenFailsTheRun) {
    for (bool exitAfterLoad : {true, false}) {
        SCOPED_TRACE(exitAfterLoad);
        run.said.clear();
        launch({.screenshot = "out.png", .exitAfterLoad = exitAfterLoad});
        ASSERT_TRUE(frontPage().completeLoad());
        // As many failures as there are tries, so no attempt succeeds. The failures also count
        // this back down to zero before the next round.
        run.screenshotFailures = FrontPageWatcher::kScreenshotTries;
        test.mainLoop.advance(10000);
        ASSERT_FALSE(run.said.empty());
        // With exitAfterLoad the error is followed by quit, so the last two entries are compared;
        // without it the error itself is the last entry.
        std::vector<std::string> tail(run.said.end() - (exitAfterLoad ? 2 : 1), run.said.end());
        std::vector<std::string> expected{
            "err: tessera: cannot take the screenshot: no frame drawn"};
        if (exitAfterLoad) {
            expected.push_back("quit");
        }
        EXPECT_EQ(tail, expected);
        EXPECT_EQ(std::count(run.said.begin(), run.said.end(), "picture out.png"),
                  FrontPageWatcher::kScreenshotTries);
        EXPECT_EQ(watcher->exitStatus(), 1);
        // The watcher refers to the delegate, so it has to go first.
        watcher.reset();
        delegate.reset();
    }
}

TEST_F(FrontPage, ALaterFrameSavesTheScreenshot) {
    launch({.screenshot = "out.png", .exitAfterLoad = true});
    ASSERT_TRUE(frontPage().completeLoad());
    // Three attempts fail and the fourth succeeds, which ends the run with status 0. This needs
    // kScreenshotTries to be greater than three.
    run.screenshotFailures = 3;
    test.mainLoop.advance(10000);
    EXPECT_EQ(run.said.back(), "quit");
    EXPECT_EQ(run.said[run.said.size() - 2], "out: screenshot: out.png");
    EXPECT_EQ(watcher->exitStatus(), 0);
}

// A failed load is final after a second, unless the page starts another; about:blank,
// what the engine shows for an address it refuses, counts as a failure.
TEST_F(FrontPage, AFailedLoadEndsTheRunWithTheStartPageNamed) {
    for (bool blank : {false, true}) {
        SCOPED_TRACE(blank);
        run.said.clear();
        launch({.exitAfterLoad = true});
        if (blank) {
            // The load finishes normally in this round; the address alone turns it into a failure.
            frontPage().setCurrentUrl("about:blank");
            frontPage().simulateFinish();
        } else {
            frontPage().simulateFail("refused", "file:///index.html");
        }
        // One millisecond before the settle time ends nothing has been said; the next millisecond
        // brings both the error and quit.
        test.mainLoop.advance(FrontPageWatcher::kFailureSettleMs - 1);
        EXPECT_TRUE(run.said.empty());
        test.mainLoop.advance(1);
        EXPECT_EQ(run.said, (std::vector<std::string>{"err: tessera run: the start page " +
                                                          startPage() + " failed to load",
                                                      "quit"}));
        EXPECT_EQ(watcher->exitStatus(), 1);
        test.mainLoop.advance(120000);
        EXPECT_EQ(run.said.size(), 2u) << "the deadline went with the failure";
        watcher.reset();
        delegate.reset();
    }
}

TEST_F(FrontPage, ALoadStartedAfterAFailureDecidesInstead) {
    launch({.exitAfterLoad = true});
    frontPage().simulateFail("cancelled", "file:///index.html");
    // Half a second lies inside the settle time, so the new load replaces the pending failure and
    // its message never appears.
    test.mainLoop.advance(500);
    ASSERT_TRUE(frontPage().completeLoad());
    test.mainLoop.advance(10000);
    EXPECT_EQ(run.said, (std::vector<std::string>{"out: front page loaded", "quit"}));
    EXPECT_EQ(watcher->exitStatus(), 0);
}

TEST_F(FrontPage, AFailureOnlyComplainsWithoutExitAfterLoad) {
    launch({});
    frontPage().simulateFail("refused", "file:///index.html");
    // Even two minutes later the error has come just once and nothing has quit. The status stays
    // 0, unlike after the same failure with exitAfterLoad.
    test.mainLoop.advance(120000);
    EXPECT_EQ(run.said, (std::vector<std::string>{"err: tessera run: the start page " +
                                                  startPage() + " failed to load"}));
    EXPECT_EQ(watcher->exitStatus(), 0);
}

TEST_F(FrontPage, APageThatNeverLoadsTimesOut) {
    launch({.exitAfterLoad = true, .loadTimeoutSeconds = 5});
    // The limit is 5 s: after 4999 ms there is silence, and the 5000th millisecond ends the run.
    test.mainLoop.advance(4999);
    EXPECT_TRUE(run.said.empty());
    test.mainLoop.advance(1);
    EXPECT_EQ(run.said, (std::vector<std::string>{
                            "err: tessera run: the start page " + startPage() +
                                " did not load within 5 s (--load-timeout changes the limit)",
                            "quit"}));
    EXPECT_EQ(watcher->exitStatus(), 1);
    // A load after giving up is not heard.
    ASSERT_TRUE(frontPage().completeLoad());
    test.mainLoop.advance(10000);
    EXPECT_EQ(run.said.size(), 2u);
}

TEST_F(FrontPage, StoppedWatchersTellNothing) {
    launch({.screenshot = "out.png", .exitAfterLoad = true});
    // Stopping before the load silences all that would follow: the announcement, the picture, quit
    // and the error at the deadline.
    watcher->stop();
    ASSERT_TRUE(frontPage().completeLoad());
    test.mainLoop.advance(120000);
    EXPECT_TRUE(run.said.empty());
}

}  // namespace
}  // namespace tessera
