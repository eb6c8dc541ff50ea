/*
 * Drives a staged browser, backed by fake web pages, through the life of a window: opening,
 * showing, layout, popovers, keyboard moves and page history. A test issues a uexWindow command or
 * calls the browser objects directly, then makes a fake page finish, fail or navigate. It then
 * compares the window's place in the view tree with what is expected, along with the statements
 * its pages received. A load ends when the test says so, which lets a test look at a window before
 * its page is ready. The base fixture loads the root page and empties its statement record first,
 * and a derived fixture does the same for a widget with enciphered pages.
 */
#include "browser/EBrowserWindow.h"

#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "bridge/BridgeScript.h"
#include "browser/BrowserStatements.h"
#include "browser/EBrowserToolBar.h"
#include "browser/KeyboardNotifications.h"
#include "browser/UsableAreaKeyboard.h"
#include "util/AppEnvironment.h"
#include "widget/encrypt.h"

namespace tessera {
namespace {

using testing::BrowserStage;
using testing::FakeWebContent;

// Statements the tests look for, without the bridge script and load events around them.
std::vector<std::string> stateEvents(const FakeWebContent& page) {
    // A statement is kept if it contains either text, so the OAuth test can check a state change
    // and the reports that follow it in one ordered list.
    return page.statementsContaining({"onStateChange", "onOAuthInfo"});
}

// Starts a test with the main widget running and its root page loaded. A derived fixture changes
// the widget's configuration through mainConfigExtra and can add bundle files before it calls this
// SetUp.
class BrowserWindows : public ::testing::Test {
  protected:
    // The stage is built here and not in a constructor because mainConfigExtra is virtual: a call
    // made while the base class is being constructed would not reach a derived override.
    void SetUp() override {
        stage = std::make_unique<BrowserStage>(test, mainConfigExtra());
        ASSERT_TRUE(stage->rootPage().completeLoad());
        // Lets delayed start-up work run before the record is emptied. In the other order its
        // statements could turn up in tests that compare the root page's whole list.
        test.mainLoop.advance(3000);
        stage->rootPage().clearStatements();
    }
    virtual std::string mainConfigExtra() const { return ""; }

    // Opens a window from the root page through uexWindow, as a page does.
    EBrowserWindow* open(const std::string& name, const std::string& page, int animation = 0,
                         int flags = 0) {
        // The arguments go by position: name, kind of data (0 for a page address), the data,
        // animation, two left empty, then flags. Leaving out an empty one would shift the flags
        // into another argument's place.
        BrowserStage::command(stage->rootView(), "uex://uexWindow.open?" + name + "&0&" + page +
                                                     "&" + std::to_string(animation) + "&&&" +
                                                     std::to_string(flags));
        // Null when no window is registered under the name, so callers assert on the result before
        // using it.
        return stage->mainContainer().brwWndForKey(name);
    }

    // Declared ahead of the platform and the stage, so the override is in force before either is
    // built and lasts until both are gone.
    ScopedBridgeScriptOverride noBridge{std::nullopt};
    testing::TestPlatform test;
    std::unique_ptr<BrowserStage> stage;
};

// Follows one opening through its two halves. After the command the window exists and its page is
// loading, but it has no superview. When the load completes it fills the container's bounds,
// animation 2 gives a push from the right, and the two pages hear opposite state changes.
TEST_F(BrowserWindows, AWindowComesToTheFrontWhenItsPageHasLoaded) {
    EBrowserWindow* detail = open("detail", "detail.html", 2);
    ASSERT_NE(detail, nullptr);
    FakeWebContent& detailPage = BrowserStage::pageOf(*detail->meBrwView);
    EXPECT_EQ(detail->superview(), nullptr) << "shown before its page loaded";
    EXPECT_EQ(detailPage.loads().back().url, "file://" + test.bundle() + "/widget/detail.html");
    // The windows of one widget share its web process.
    ASSERT_NE(detailPage.group(), nullptr);
    EXPECT_EQ(detailPage.group(), stage->rootPage().group());

    ASSERT_TRUE(detailPage.completeLoad());
    EXPECT_EQ(stage->mainContainer().aboveWindow(), detail);
    EXPECT_EQ(detail->frame(), stage->mainContainer().bounds());
    ASSERT_TRUE(stage->mainContainer().lastTransition());
    EXPECT_EQ(stage->mainContainer().lastTransition()->kind, TransitionKind::PushFromRight);
    EXPECT_EQ(stateEvents(stage->rootPage()), (std::vector<std::string>{kStateChangeToBackground}));
    EXPECT_EQ(stateEvents(detailPage), (std::vector<std::string>{kStateChangeToFront}));

    // A page of the window in front that loads again sends no state events.
    detailPage.clearStatements();
    stage->rootPage().clearStatements();
    ASSERT_TRUE(detailPage.navigate("file:///other.html"));
    EXPECT_TRUE(stateEvents(detailPage).empty());
    EXPECT_TRUE(stateEvents(stage->rootPage()).empty());
}

// The rule for windows holds one level up: the container of p1 exists at once, but goes in front
// of the main container when its start page completes. A failed load leaves the main container in
// front, and a later completed one still brings p1 forward.
TEST_F(BrowserWindows, AStartedWidgetComesToTheFrontOnlyWhenItsStartPageLoads) {
    test.writeBundleFile("widget/plugin/p1/config.xml", testing::widgetConfig("p1"));
    test.writeBundleFile("widget/plugin/p1/index.html", "p1");
    auto record = stage->manager->wgtPluginDataByAppId("p1", *stage->manager->mainWidget());
    ASSERT_TRUE(record);

    stage->widgets().startWidget("p1", record, &stage->mainContainer(), WindowTransition::Fade, "",
                                 "");
    EBrowserWindowContainer* started = stage->widgets().brwWndContainerForKey("p1");
    ASSERT_NE(started, nullptr);
    FakeWebContent& startedPage = BrowserStage::pageOf(*started->meRootBrwWnd->meBrwView);
    ASSERT_EQ(startedPage.loads().size(), 1u);
    // Its pages share a web process of their own, not the main widget's.
    EXPECT_NE(startedPage.group(), stage->rootPage().group());

    startedPage.simulateFail("unreachable", "file:///p1/index.html");
    EXPECT_EQ(stage->widgets().aboveWindowContainer(), &stage->mainContainer());

    ASSERT_TRUE(startedPage.completeLoad());
    EXPECT_EQ(stage->widgets().aboveWindowContainer(), started);
    EXPECT_TRUE(stage->controller->meBrwMainFrm->meBrwToolBar->isHidden());
    EXPECT_EQ(stage->widgets().lastTransition()->kind, TransitionKind::Fade);
    EXPECT_EQ(stateEvents(stage->rootPage()), (std::vector<std::string>{kStateChangeToBackground}));
    EXPECT_EQ(stateEvents(startedPage), (std::vector<std::string>{kStateChangeToFront}));
}

// Flag 1 makes an OAuth window, which remembers the name of the window it was opened from, here
// root. Its view scales pages to fit while the opener's does not, and its page addresses go to the
// opener's page through onOAuthInfo.
TEST_F(BrowserWindows, AnOAuthWindowReportsEveryPageToItsOpener) {
    EBrowserWindow* login = open("login", "login.html", 0, 1);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->oauthWindowName(), "root");
    EXPECT_TRUE(login->meBrwView->scalesPageToFit());
    EXPECT_TRUE(BrowserStage::pageOf(*login->meBrwView).scalesPageToFit());
    EXPECT_FALSE(stage->rootPage().scalesPageToFit());
    FakeWebContent& loginPage = BrowserStage::pageOf(*login->meBrwView);
    ASSERT_TRUE(loginPage.completeLoad());
    ASSERT_TRUE(loginPage.navigate("http://auth.example/cb?code=it's"));
    // A failed load is reported too, but with the main widget's index address in place of the one
    // that failed, as the last expected statement shows.
    loginPage.simulateFail("refused", "http://auth.example/x");

    const std::string page1 = "file://" + test.bundle() + "/widget/login.html";
    const std::string root = stage->mainIndexUrl();
    // The order counts: the opener goes to the background when login first shows, and only then
    // hears of that page. The quote in code=it's must arrive with a backslash before it, because
    // the address sits in a single-quoted script string that a bare quote would end.
    std::vector<std::string> expected = {
        kStateChangeToBackground,
        "if(uexWindow.onOAuthInfo!=null){uexWindow.onOAuthInfo('login','" + page1 + "');}",
        "if(uexWindow.onOAuthInfo!=null){uexWindow.onOAuthInfo('login','http://auth.example/"
        "cb?code=it\\'s');}",
        "if(uexWindow.onOAuthInfo!=null){uexWindow.onOAuthInfo('login','" + root + "');}",
    };
    EXPECT_EQ(stateEvents(stage->rootPage()), expected);
}

// Layout keeps a sibling's height and replaces the rest of its frame. In a window of 320 by 480
// the top one moves from (5, 5) to (0, 0), and the bottom one is widened from 10 to 320 and put at
// 480 - 60 = 420. The main view keeps the full height, so the siblings overlap it.
TEST_F(BrowserWindows, LayoutPutsSiblingsAtTheEdgesOverAFullMainView) {
    EBrowserWindow& window = stage->rootWindow();
    EBrowserView& top = window.openSlibing(SiblingSide::Top, 44);
    // Opened without a height: it follows its page.
    EBrowserView& bottom = window.openSlibing(SiblingSide::Bottom, std::nullopt);
    top.setFrame(Rect{5, 5, 100, 44});
    bottom.setFrame(Rect{0, 0, 10, 60});
    // Layout restores the window's own frame as well, so this size of 1 by 1 does not survive it.
    window.setFrame(Rect{0, 0, 1, 1});

    window.layoutSubviews();
    EXPECT_EQ(window.frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(window.meBrwView->frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(top.frame(), (Rect{0, 0, 320, 44}));
    EXPECT_EQ(bottom.frame(), (Rect{0, 420, 320, 60}));

    // A bottom sibling opened without a height takes its content's and stays at the
    // bottom; the window's own page hears that it loaded.
    FakeWebContent& bottomPage = BrowserStage::pageOf(bottom);
    // The metrics are offset, content height and viewport height. Content of 80 where the view had
    // 60 moves its top to 480 - 80 = 400.
    bottomPage.setScrollMetrics(ScrollMetrics{0, 80, 60});
    bottomPage.simulateFinish();
    EXPECT_EQ(bottom.frame(), (Rect{0, 400, 320, 80}));
    // The notice goes to the page of the window's main view, with 2 for the bottom sibling.
    EXPECT_EQ(stage->rootPage().statements(), (std::vector<std::string>{"window.uexOnload(2)"}));
    EXPECT_TRUE(bottomPage.statements().empty());
}

// A popover stays detached until its page finishes. It is then added as the last subview, above
// the others, and the font size given at opening is sent to its page as a style statement.
TEST_F(BrowserWindows, APopoverShowsItselfWhenLoadedWithItsFontSize) {
    EBrowserWindow& window = stage->rootWindow();
    EBrowserView* popover = window.openPopover("pop", Rect{10, 10, 100, 100}, 18);
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->superview(), nullptr);
    BrowserStage::pageOf(*popover).simulateFinish();
    EXPECT_EQ(window.subviews().back(), popover);
    EXPECT_EQ(BrowserStage::pageOf(*popover).statements(),
              (std::vector<std::string>{"document.body.style.fontSize='18px';"}));
    EXPECT_EQ(window.popBrwViewForKey("pop"), popover);
    window.closePopover("pop");
    EXPECT_EQ(window.popBrwViewForKey("pop"), nullptr);
    EXPECT_EQ(window.indexOfSubview(*popover), std::nullopt);
}

// The page decides: when the keyboard shows, uexWindow.didShowKeyboard is evaluated in the
// sibling's page, and the sibling moves up if the answer is 1.
TEST_F(BrowserWindows, ABottomSiblingMovesForTheKeyboardOnlyWhenItsPageAsks) {
    EBrowserWindow& window = stage->rootWindow();
    EBrowserView& bottom = window.openSlibing(SiblingSide::Bottom, 60);
    ASSERT_EQ(bottom.frame(), (Rect{0, 420, 320, 60}));
    FakeWebContent& page = BrowserStage::pageOf(bottom);
    const Rect keyboard{0, 264, 320, 216};

    // No answer is prepared yet, so the sibling stays at 420. Hiding then has no move to undo and
    // sends nothing, which leaves the question as the one recorded statement.
    KeyboardNotifications::shared().postDidShow(keyboard);
    KeyboardNotifications::shared().postWillHide(keyboard);
    EXPECT_EQ(bottom.frame().y, 420);
    EXPECT_EQ(page.statements(), (std::vector<std::string>{"uexWindow.didShowKeyboard"}));

    page.setResult("uexWindow.didShowKeyboard", "1");
    KeyboardNotifications::shared().postDidShow(keyboard);
    EXPECT_EQ(bottom.frame().y, 420 - 216);
    // Both bits of 12 are set while the sibling is raised and cleared when it comes down. Coming
    // down also sets the page's variable back to 0, but the fake goes on answering 1, so the
    // landscape round below moves the sibling too.
    EXPECT_EQ(bottom.mFlag & 12, 12);
    KeyboardNotifications::shared().postWillHide(keyboard);
    EXPECT_EQ(bottom.frame().y, 420);
    EXPECT_EQ(bottom.mFlag & 12, 0);
    EXPECT_EQ(page.statements().back(), "uexWindow.didShowKeyboard=0");

    // In landscape the frame comes in portrait coordinates: its width is the height.
    stage->controller->setDeviceOrientation(3);  // not allowed by the mask: still counts
    KeyboardNotifications::shared().postDidShow(keyboard);
    EXPECT_EQ(bottom.frame().y, 420 - 320);
    KeyboardNotifications::shared().postWillHide(keyboard);
    EXPECT_EQ(bottom.frame().y, 420);
}

// On a phone shell the keyboard shows as a shrinking usable area of the window; the
// bottom sibling moves up by the height lost and back when it returns.
TEST_F(BrowserWindows, ABottomSiblingMovesWhenTheShellMakesRoomForTheKeyboard) {
    EBrowserView& bottom = stage->rootWindow().openSlibing(SiblingSide::Bottom, 60);
    // The page has to ask here as well; without this answer the sibling would stay at 420 however
    // far the area shrank.
    BrowserStage::pageOf(bottom).setResult("uexWindow.didShowKeyboard", "1");
    UsableAreaKeyboard keyboard(KeyboardNotifications::shared());
    // The first report gives the full height to compare with. The second is 480 - 264 = 216
    // shorter, which raises the sibling to 204.
    keyboard.usableAreaChanged({320, 480}, false);
    keyboard.usableAreaChanged({320, 264}, false);
    EXPECT_EQ(bottom.frame().y, 420 - 216);
    // While the keyboard is up, the controller turns down a rotation to orientation 1.
    EXPECT_FALSE(stage->controller->shouldAutorotateToInterfaceOrientation(1));
    keyboard.usableAreaChanged({320, 480}, false);
    EXPECT_EQ(bottom.frame().y, 420);
}

// Runs the same start-up with enciphered pages switched on. The start page itself stays plain
// text, so one widget covers both sorts of file.
class ObfuscatedWidget : public BrowserWindows {
  protected:
    std::string mainConfigExtra() const override { return "<obfuscation>true</obfuscation>"; }
    // Enciphers with the key and table of the current settings. Both are dereferenced, as is the
    // result, so the settings must already hold them when this is called.
    static std::string enciphered(const std::string& text) {
        const Settings& settings = AppEnvironment::current().settings();
        return *encode_by_userkey(text, *settings.fileCipherKey(), *settings.fileCipherTable());
    }
    void SetUp() override {
        // Written before the base SetUp, so the page is in the bundle by the time the stage
        // starts.
        test.writeBundleFile("widget/page2.html", enciphered("<p>two</p>"));
        BrowserWindows::SetUp();
    }
};

// Such a window keeps a history of its own, whose entries record whether a page must be deciphered
// again. The test fills three: 0 is the start page, 1 is page2.html with mIsObf set, and 2 is the
// link without it.
TEST_F(ObfuscatedWidget, PagesAreDecipheredAndKeptInTheWindowsHistory) {
    // The start page was plain text (no marker): loaded as text, entered as a page to
    // decipher again.
    FakeWebContent& page = stage->rootPage();
    ASSERT_EQ(page.loads().size(), 1u);
    EXPECT_EQ(page.loads()[0].kind, FakeWebContent::Load::Kind::Html);
    EXPECT_EQ(page.loads()[0].html, "<html>main</html>");
    EBrowserWindow& window = stage->rootWindow();
    ASSERT_NE(window.meBrwHistory, nullptr);
    ASSERT_EQ(window.meBrwHistory->count(), 1) << "the load's own request adds nothing";

    // A page loaded by uexWindow from an enciphered file.
    const std::string url2 = "file://" + test.bundle() + "/widget/page2.html";
    BrowserStage::command(stage->rootView(), "uex://uexWindow.loadObfuscationData?page2.html");
    EXPECT_EQ(page.loads().back().html, "<p>two</p>");
    ASSERT_TRUE(page.completeLoad());
    // A link followed inside the page: entered as a plain address.
    ASSERT_TRUE(page.navigate("http://example.org/x"));
    ASSERT_EQ(window.meBrwHistory->count(), 3);
    EXPECT_TRUE(window.meBrwHistory->mHisEntryArray[1].mIsObf);
    EXPECT_FALSE(window.meBrwHistory->mHisEntryArray[2].mIsObf);

    // Back moves from index 2 to 1 and deciphers the file again, so the page gets text with url2
    // as its address. Forward returns to 2 and loads the address itself, because that entry is not
    // marked.
    BrowserStage::command(stage->rootView(), "uex://uexWindow.back");
    EXPECT_EQ(page.loads().back().html, "<p>two</p>");
    EXPECT_EQ(page.loads().back().url, url2);
    BrowserStage::command(stage->rootView(), "uex://uexWindow.forward");
    EXPECT_EQ(page.loads().back().kind, FakeWebContent::Load::Kind::Url);
    EXPECT_EQ(page.loads().back().url, "http://example.org/x");
    EXPECT_EQ(window.meBrwHistory->mCurIndex, 2);
}

}  // namespace
}  // namespace tessera
