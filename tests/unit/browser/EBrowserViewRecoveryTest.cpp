// A browser view whose web process dies loads its page again, as it was loaded, and
// stops trying when the page keeps dying.
#include <gtest/gtest.h>

#include "RecordingPlugin.h"
#include "bridge/BridgeScript.h"
#include "browser/EBrowserView.h"
#include "doubles/ConsoleCapture.h"
#include "doubles/TestPlatform.h"

namespace tessera {
namespace {

using testing::FakeWebContent;
using Load = FakeWebContent::Load;

class BrowserViewRecovery : public ::testing::Test {
  protected:
    BrowserViewRecovery()
        : view(Rect{0, 0, 320, 480}, nullptr, nullptr, nullptr, "root", F_EBRW_VIEW_TYPE_MAIN,
               nullptr),
          page(*test.webContents.last()) {
        testing::installRecordingPlugin(view, "uexFileMgr", 9, log);
    }

    // The newest load asked of the page view, and how many there were.
    const Load& lastLoad() const { return page.loads().back(); }

    testing::TestPlatform test;
    ScopedBridgeScriptOverride script{std::string("bridge();")};
    std::shared_ptr<testing::PluginLog> log = std::make_shared<testing::PluginLog>();
    EBrowserView view;
    FakeWebContent& page;
    testing::ConsoleCapture console;
};

TEST_F(BrowserViewRecovery, APageFromAnAddressLoadsThatAddressAgainAndStartsAfresh) {
    const std::string index = "file://" + test.home() + "/index.html";
    view.loadWithUrl(index);
    ASSERT_TRUE(page.completeLoad());
    // The page moved on by itself: that is the page shown.
    const std::string next = "file://" + test.home() + "/next.html";
    ASSERT_TRUE(page.navigate(next));
    ASSERT_TRUE(view.mFlag & F_EBRW_VIEW_FLAG_LOAD_FINISHED);
    log->cleaned.clear();
    page.clearStatements();

    page.simulateWebProcessEnd(WebProcessEnd::Crashed);

    // The dead page's plug-ins are released at once, and its address is asked for again.
    EXPECT_EQ(log->cleaned, (std::vector<std::string>{"uexFileMgr"}));
    EXPECT_FALSE(view.mFlag & F_EBRW_VIEW_FLAG_LOAD_FINISHED);
    ASSERT_EQ(page.loads().size(), 2u);
    EXPECT_EQ(lastLoad().kind, Load::Kind::Url);
    EXPECT_EQ(lastLoad().url, next);
    EXPECT_EQ(console.countContaining("crashed; its page " + next + " is loaded again"), 1u);

    // It loads like any page: the bridge and its load event once more.
    ASSERT_TRUE(page.completeLoad());
    const std::vector<std::string> statements = page.statements();
    ASSERT_GE(statements.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(statements.end() - 2, statements.end()),
              (std::vector<std::string>{"bridge();", "window.uexOnload(0)"}));
}

TEST_F(BrowserViewRecovery, APageFromTextLoadsTheSameTextWithTheSameBase) {
    const std::string base = "file://" + test.home() + "/secret.html";
    view.loadWithData("<p>deciphered</p>", base);
    ASSERT_TRUE(page.completeLoad());
    // The text page reloading itself is still the text.
    ASSERT_TRUE(page.navigate(base, NavigationType::Reload));

    page.simulateWebProcessEnd(WebProcessEnd::ExceededMemoryLimit);

    ASSERT_EQ(page.loads().size(), 2u);
    EXPECT_EQ(lastLoad().kind, Load::Kind::Html);
    EXPECT_EQ(lastLoad().html, "<p>deciphered</p>");
    EXPECT_EQ(lastLoad().url, base);
    EXPECT_TRUE(console.contains("was ended for using too much memory"));
}

// Which load is shown again, depending on how far the loads had come.
TEST_F(BrowserViewRecovery, TheLoadShownAgainIsTheOneTheViewWasShowingOrAskedFor) {
    const std::string first = "file://" + test.home() + "/first.html";
    const std::string second = "file://" + test.home() + "/second.html";

    // Before anything committed: the load asked for.
    view.loadWithUrl(first);
    page.simulateWebProcessEnd();
    EXPECT_EQ(lastLoad().url, first);
    ASSERT_TRUE(page.completeLoad());

    // A load that failed before it committed leaves the page that was shown.
    view.loadWithData("<p>never</p>", second);
    page.simulateFail("refused", second);
    page.simulateWebProcessEnd();
    EXPECT_EQ(lastLoad().kind, Load::Kind::Url);
    EXPECT_EQ(lastLoad().url, first);
}

TEST_F(BrowserViewRecovery, APageThatKeepsDyingIsLeftAfterThreeTries) {
    const std::string index = "file://" + test.home() + "/index.html";
    view.loadWithUrl(index);
    ASSERT_TRUE(page.completeLoad());
    for (int crash = 0; crash < 3; ++crash) {
        page.simulateWebProcessEnd();
        ASSERT_TRUE(page.completeLoad());
    }
    ASSERT_EQ(page.loads().size(), 4u);

    page.simulateWebProcessEnd();

    EXPECT_EQ(page.loads().size(), 4u);
    EXPECT_EQ(console.countContaining("is loaded again"), 3u);
    EXPECT_EQ(console.countContaining("crashed; its page " + index +
                                      " is not loaded again: it died 4 times within 60 seconds"),
              1u);
}

TEST_F(BrowserViewRecovery, AViewThatNeverAskedForAPageLoadsNothing) {
    page.simulateWebProcessEnd();
    EXPECT_TRUE(page.loads().empty());
    EXPECT_TRUE(console.contains("it had no page to show again"));
}

}  // namespace
}  // namespace tessera
