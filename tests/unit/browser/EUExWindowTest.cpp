#include "plugins/window/EUExWindow.h"

#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "bridge/BridgeScript.h"
#include "browser/BrowserStatements.h"

namespace tessera {
namespace {

using testing::BrowserStage;
using testing::FakeWebContent;

// Leaves out callbacks and load events, so a test can compare the complete list of state changes,
// including an empty one.
std::vector<std::string> stateEvents(const FakeWebContent& page) {
    return page.statementsContaining({"onStateChange"});
}

// Builds on a stage whose root page has already loaded, and adds the steps shared by the tests:
// reaching the main container, showing a named window and emptying the records.
class WindowMethods : public testing::LoadedStageTest {
  protected:
    EBrowserWindowContainer& container() const { return stage->mainContainer(); }

    // Opens a named window from the root page and loads its page to completion.
    EBrowserWindow* openShown(const std::string& name, int animation = 0) {
        // The page is named after the window, so detail loads detail.html. The zeros are the kind
        // of data, a page address, and the flags.
        run(root(), "open?" + name + "&0&" + name + ".html&" + std::to_string(animation) + "&&&0");
        EBrowserWindow* window = container().brwWndForKey(name);
        // If no window was made, null goes back to the caller. Otherwise completing the load is
        // what brings the new window to the front.
        if (window) {
            BrowserStage::pageOf(*window->meBrwView).completeLoad();
        }
        return window;
    }

    // Empties the record of each page, not just one, because a switch tells both the page that
    // leaves the front and the page that takes it.
    void clearAll() const {
        for (FakeWebContent* page : test.webContents.contents()) {
            page->clearStatements();
        }
    }
};

// Opening a known name with the same data reuses its window: the page has still loaded once and
// the links are as before. The window is first sent back with windowBack, so that there is a
// change of front to observe.
TEST_F(WindowMethods, OpeningAnUnchangedWindowAgainJustBringsItToTheFront) {
    EBrowserWindow* detail = openShown("detail", 2);
    ASSERT_NE(detail, nullptr);
    FakeWebContent& detailPage = BrowserStage::pageOf(*detail->meBrwView);
    run(*detail->meBrwView, "windowBack?4");
    ASSERT_EQ(container().aboveWindow(), &stage->rootWindow());
    clearAll();

    // The transition follows this command and not the first opening: animation 3 pushes from the
    // bottom, where the earlier 2 pushed from the right.
    run(root(), "open?detail&0&detail.html&3&&&0");
    EXPECT_EQ(container().aboveWindow(), detail);
    EXPECT_EQ(container().lastTransition()->kind, TransitionKind::PushFromBottom);
    EXPECT_EQ(detailPage.loads().size(), 1u) << "not loaded again";
    EXPECT_EQ(stateEvents(stage->rootPage()), (std::vector<std::string>{kStateChangeToBackground}));
    EXPECT_EQ(stateEvents(detailPage), (std::vector<std::string>{kStateChangeToFront}));
    EXPECT_EQ(detail->backWindow(), &stage->rootWindow());
    EXPECT_EQ(stage->rootWindow().frontWindow(), detail);

    // Flag 4 loads it again.
    run(root(), "open?detail&0&detail.html&3&&&4");
    EXPECT_EQ(detailPage.loads().size(), 2u);
}

// A name is what lets a second open find the first window. Without one, two identical opens make
// two windows, and neither can be looked up by key.
TEST_F(WindowMethods, NamelessAndEmptyOpens) {
    run(root(), "open?&0&a.html&0&&&0");
    run(root(), "open?&0&a.html&0&&&0");
    EXPECT_EQ(container().windowCount(), 3u) << "the root window and two without a name";
    EXPECT_EQ(container().brwWndForKey(""), nullptr);

    // A new window without data is made and linked, but nothing shows and nobody hears.
    clearAll();
    run(root(), "open?blank&0&&0&&&0");
    EBrowserWindow* blank = container().brwWndForKey("blank");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->superview(), nullptr);
    EXPECT_EQ(stage->rootWindow().frontWindow(), blank);
    EXPECT_TRUE(stateEvents(stage->rootPage()).empty());

    // Page text is loaded with the calling page as base.
    run(root(), "open?inline&1&%3Cimg%20src%3D%22a.png%22%3E&0&&&0");
    const FakeWebContent::Load& load =
        BrowserStage::pageOf(*container().brwWndForKey("inline")->meBrwView).loads().back();
    EXPECT_EQ(load.kind, FakeWebContent::Load::Kind::Html);
    EXPECT_EQ(load.html, "<img src=\"a.png\">");
    EXPECT_EQ(load.url, stage->mainIndexUrl());

    // A window cannot be opened from itself.
    EBrowserWindow* detail = openShown("detail");
    // Were this accepted, detail would become its own front window and the links would form a
    // loop.
    run(*detail->meBrwView, "open?detail&0&x.html&0&&&0");
    EXPECT_EQ(detail->frontWindow(), nullptr);
}

// A nameless window cannot be looked up, so one with nothing to load could neither show nor be
// opened again by name. The first two opens therefore leave no window behind, while the third has
// a page on its way and makes two with the root.
TEST_F(WindowMethods, AWindowWithoutNameThatCanNeverShowIsFreed) {
    const size_t pages = test.webContents.contents().size();
    run(root(), "open?&0&&0&&&0");        // no page
    run(root(), "open?&7&a.html&0&&&1");  // a page of an unknown source, as an OAuth window
    run(root(), "open?&0&a.html&2&&&0");  // on its way: it stays
    EXPECT_EQ(container().windowCount(), 2u);
    EBrowserWindow* kept = stage->rootWindow().frontWindow();
    ASSERT_NE(kept, nullptr);
    // The dropped windows leave nothing in the links either: the root and the kept window point at
    // each other.
    EXPECT_EQ(kept->backWindow(), &stage->rootWindow());
    EXPECT_TRUE(stateEvents(stage->rootPage()).empty());

    // The web contents of the dropped windows go when the loop advances, which leaves one more
    // than at the start.
    test.mainLoop.advance(0);
    EXPECT_EQ(test.webContents.contents().size(), pages + 1);
    ASSERT_TRUE(BrowserStage::pageOf(*kept->meBrwView).completeLoad());
    EXPECT_EQ(container().aboveWindow(), kept);
}

// An animation of -1 asks for the reverse of the opening one: detail came in with 2, a push from
// the right, so it leaves with a push from the left.
TEST_F(WindowMethods, CloseReversesTheOpenTransitionAndWakesTheNewFrontPage) {
    EBrowserWindow* detail = openShown("detail", 2);
    ASSERT_EQ(container().aboveWindow(), detail);
    // Taken before the close, since the container no longer finds the window afterwards. The
    // pointer holds until the main loop advances, so its checks must come before that.
    FakeWebContent* detailPage = &BrowserStage::pageOf(*detail->meBrwView);
    clearAll();

    run(*detail->meBrwView, "close?-1");
    EXPECT_EQ(container().lastTransition()->kind, TransitionKind::PushFromLeft);
    EXPECT_EQ(container().brwWndForKey("detail"), nullptr);
    EXPECT_EQ(container().aboveWindow(), &stage->rootWindow());
    EXPECT_EQ(stage->rootWindow().frontWindow(), nullptr);
    EXPECT_EQ(stateEvents(stage->rootPage()), (std::vector<std::string>{kStateChangeToFront}));
    EXPECT_EQ(detailPage->client(), nullptr) << "its page stopped and was detached";
    EXPECT_EQ(detailPage->stopCount(), 1);

    // The window goes once the command has returned.
    size_t pages = test.webContents.contents().size();
    test.mainLoop.advance(0);
    EXPECT_EQ(test.webContents.contents().size(), pages - 1);
}

// The command closes the window of the view that sends it, but it is ignored from the root
// window's main view, from a sibling and from a popover.
TEST_F(WindowMethods, OnlyAMainViewOfAWindowOtherThanRootCloses) {
    EBrowserWindow* detail = openShown("detail");
    EBrowserView& top = detail->openSlibing(SiblingSide::Top, 40);
    EBrowserView* popover = detail->openPopover("pop", Rect{0, 0, 50, 50}, 0);
    run(root(), "close?0");
    run(top, "close?0");
    run(*popover, "close?0");
    EXPECT_EQ(container().brwWndForKey("detail"), detail);
    EXPECT_EQ(container().aboveWindow(), detail);
    EXPECT_EQ(container().brwWndForKey("root"), &stage->rootWindow());
}

// After the opens, a's front link leads to c while b still points back to a. Closing a must
// therefore clear a link that a's own links no longer lead to, and must join c to the root, which
// was behind a.
TEST_F(WindowMethods, ClosingAWindowLeavesNoLinkToIt) {
    EBrowserWindow* a = openShown("a");
    run(*a->meBrwView, "open?b&0&b.html&0&&&0");
    EBrowserWindow* b = container().brwWndForKey("b");
    BrowserStage::pageOf(*b->meBrwView).completeLoad();
    run(*a->meBrwView, "windowForward?0");  // b is a's front window
    // c is opened from a as well: a's front link moves to c, b still points back to a.
    run(*a->meBrwView, "open?c&0&c.html&0&&&0");
    EBrowserWindow* c = container().brwWndForKey("c");
    BrowserStage::pageOf(*c->meBrwView).completeLoad();
    ASSERT_EQ(b->backWindow(), a);

    run(*a->meBrwView, "close?0");
    // Frees a before the links are read, so a link left behind would point at a destroyed window.
    test.mainLoop.advance(0);
    EXPECT_EQ(b->backWindow(), nullptr);
    EXPECT_EQ(c->backWindow(), &stage->rootWindow());
    run(*b->meBrwView, "windowBack?0");  // nothing to go back to, and nothing breaks
    EXPECT_EQ(container().aboveWindow(), c);
}

// Closing reaches the window's popovers as well as its main view. The popover object outlives the
// close until the loop advances, so its late command has to be run before that.
TEST_F(WindowMethods, AClosedWindowsPagesStopAtOnceAndOpenNothing) {
    EBrowserWindow* detail = openShown("detail");
    run(*detail->meBrwView, "openPopover?pop&0&pop.html&&0&0&10&10&0&0");
    EBrowserView* popover = detail->popBrwViewForKey("pop");
    ASSERT_NE(popover, nullptr);
    FakeWebContent& popoverPage = BrowserStage::pageOf(*popover);
    ASSERT_TRUE(popoverPage.completeLoad());

    run(*detail->meBrwView, "close?0");
    EXPECT_EQ(popoverPage.client(), nullptr) << "the popover stopped with its window";
    EXPECT_EQ(popoverPage.stopCount(), 1);
    // A command of the popover that was already on its way (taken in the same drain)
    // opens no window that would link back to the closed one.
    run(*popover, "open?late&0&late.html&0&&&0");
    EXPECT_EQ(container().brwWndForKey("late"), nullptr);
    EXPECT_EQ(container().windowCount(), 1u);

    test.mainLoop.advance(0);  // the closed window goes
    EXPECT_EQ(stage->rootWindow().frontWindow(), nullptr);
    EXPECT_EQ(container().aboveWindow(), &stage->rootWindow());
}

// Switching changes which window is in front but neither link, which is why forward still works
// after back. An empty animation is accepted, and a window with no front link ignores
// windowForward.
TEST_F(WindowMethods, WindowForwardAndBackFollowTheLinksWithoutChangingThem) {
    EBrowserWindow* detail = openShown("detail");
    run(*detail->meBrwView, "windowBack?5");
    EXPECT_EQ(container().aboveWindow(), &stage->rootWindow());
    EXPECT_EQ(container().lastTransition()->kind, TransitionKind::Fade);
    clearAll();
    run(root(), "windowForward?");
    EXPECT_EQ(container().aboveWindow(), detail);
    EXPECT_EQ(stateEvents(stage->rootPage()), (std::vector<std::string>{kStateChangeToBackground}));
    EXPECT_EQ(detail->backWindow(), &stage->rootWindow());
    EXPECT_EQ(stage->rootWindow().frontWindow(), detail);
    run(*detail->meBrwView, "windowForward?0");  // none
    EXPECT_EQ(container().aboveWindow(), detail);
}

TEST_F(WindowMethods, CommandsWithoutAllTheirArgumentsRunNothing) {
    EBrowserWindow* detail = openShown("detail", 2);
    ASSERT_NE(detail, nullptr);
    EBrowserView& view = *detail->meBrwView;
    clearAll();
    for (const char* command :
         {"open?other&0&other.html&0&&", "close", "windowBack", "windowForward",
          "evaluateScript?&0", "evaluateScript?", "loadObfuscationData"}) {
        run(view, command);
    }
    EXPECT_EQ(container().brwWndForKey("other"), nullptr);
    EXPECT_EQ(container().brwWndForKey("detail"), detail);
    EXPECT_EQ(container().aboveWindow(), detail);
    for (FakeWebContent* page : test.webContents.contents()) {
        EXPECT_TRUE(page->statements().empty());
    }
    EXPECT_EQ(BrowserStage::pageOf(view).loads().size(), 1u);

    // Empty ones are read: no transition, no flags, no data (the window only comes to the
    // front).
    run(view, "windowBack?");
    EXPECT_EQ(container().aboveWindow(), &stage->rootWindow());
    run(root(), "open?detail&&&&&&");
    EXPECT_EQ(container().aboveWindow(), detail);
    EXPECT_EQ(BrowserStage::pageOf(view).loads().size(), 1u);
    run(view, "close?");
    EXPECT_EQ(container().brwWndForKey("detail"), nullptr);
}

// The last argument of cbGetState is 1 for the root window, which lies behind, and 0 for detail in
// front.
TEST_F(WindowMethods, StateAndQuery) {
    EBrowserWindow* detail = openShown("detail");
    run(root(), "getState");
    run(*detail->meBrwView, "getState");
    EXPECT_EQ(stage->rootPage().statements().back(),
              "if(uexWindow.cbGetState!=null){uexWindow.cbGetState(0,2,1);}");
    EXPECT_EQ(BrowserStage::pageOf(*detail->meBrwView).statements().back(),
              "if(uexWindow.cbGetState!=null){uexWindow.cbGetState(0,2,0);}");

    // The query is the part between the question mark and the hash, passed on undecoded, so %20
    // stays as it is. An address without a query still calls back, with an empty text.
    ASSERT_TRUE(stage->rootPage().navigate("file:///w/index.html?a=1&b=%20#top"));
    run(root(), "getUrlQuery");
    EXPECT_EQ(stage->rootPage().statements().back(),
              "if(uexWindow.cbGetUrlQuery!=null){uexWindow.cbGetUrlQuery(0,0,'a=1&b=%20');}");
    ASSERT_TRUE(stage->rootPage().navigate("file:///w/index.html"));
    run(root(), "getUrlQuery");
    EXPECT_EQ(stage->rootPage().statements().back(),
              "if(uexWindow.cbGetUrlQuery!=null){uexWindow.cbGetUrlQuery(0,0,'');}");
}

// An empty name means the caller's own window, and view 0 is the main view. An unknown window, an
// absent sibling or an empty view number runs nothing, so nobody() reaches neither page.
TEST_F(WindowMethods, EvaluateScriptPicksTheNamedWindowsView) {
    EBrowserWindow* detail = openShown("detail");
    clearAll();
    run(root(), "evaluateScript?detail&0&go()%3B");
    run(root(), "evaluateScript?&0&self()%3B");
    run(root(), "evaluateScript?detail&1&nobody()%3B");  // no top sibling
    run(root(), "evaluateScript?missing&0&nobody()%3B");
    run(root(), "evaluateScript?detail&&nobody()%3B");
    EXPECT_EQ(BrowserStage::pageOf(*detail->meBrwView).statements(),
              (std::vector<std::string>{"go();"}));
    EXPECT_EQ(stage->rootPage().statements(), (std::vector<std::string>{"self();"}));
}

// A plain widget's window has no history object, as the null meBrwHistory shows, so these commands
// move through the web page's own history. Forward at the newest entry changes nothing.
TEST_F(WindowMethods, BackAndForwardUseThePageHistoryOfPlainWidgets) {
    FakeWebContent& page = stage->rootPage();
    ASSERT_TRUE(page.navigate("file:///w/two.html"));
    run(root(), "back");
    EXPECT_EQ(page.currentUrl(), stage->mainIndexUrl());
    run(root(), "forward");
    EXPECT_EQ(page.currentUrl(), "file:///w/two.html");
    run(root(), "forward");  // nothing ahead
    EXPECT_EQ(page.currentUrl(), "file:///w/two.html");
    EXPECT_EQ(stage->rootWindow().meBrwHistory, nullptr);
}

}  // namespace
}  // namespace tessera
