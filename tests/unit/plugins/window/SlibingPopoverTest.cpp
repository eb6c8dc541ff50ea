/*
 * Opens, shows, moves and closes sibling views and popovers with uexWindow commands, then checks
 * the window's subviews, the frames and the page loads. Opening creates or reuses a view and
 * starts its page; the fake page finishes loading when a test calls completeLoad(), so tests can
 * act before and after that moment. The root page hears of siblings through window.uexOnload and
 * window.uexOnshow. Closing takes a view out of the window at once, and its web content is counted
 * again after a turn of the main loop.
 */
#include <gtest/gtest.h>

#include "../../browser/BrowserTestSupport.h"
#include "bridge/BridgeScript.h"
#include "plugins/window/EUExWindow.h"

namespace tessera {
namespace {

using testing::BrowserStage;
using testing::FakeWebContent;

// A loaded root page whose window is the stage for sibling views and popovers.
class WindowViews : public testing::LoadedStageTest {
  protected:
    EBrowserWindow& window() const { return stage->rootWindow(); }
    double width() const { return window().frame().width; }
    double height() const { return window().frame().height; }
    // The prefix matches both uexOnload and uexOnshow, so one list shows how the two kinds of
    // event are interleaved.
    std::vector<std::string> rootEvents() const {
        return stage->rootPage().statementsContaining({"window.uexOn"});
    }
};

TEST_F(WindowViews, OpenSlibingArgumentsAndHeights) {
    // Refused: no type, no data type, an unknown type.
    run(root(), "openSlibing?&0&top.html&&&50");
    // These commands are complete, but an empty data type or a side other than 1 and 2 refuses
    // them before a view is made.
    run(root(), "openSlibing?1&&top.html&&&50");
    run(root(), "openSlibing?3&0&top.html&&&50");
    EXPECT_EQ(window().slibingView(SiblingSide::Top), nullptr);
    EXPECT_EQ(window().slibingView(SiblingSide::Bottom), nullptr);

    struct Case {
        std::string height;
        double expected;
        bool followsContent;
    };
    // A height is held between 0 and the window's: 5000 becomes the full height and -20 becomes 0.
    // An empty one starts at 1 and sets the flag that makes the view follow its content. The same
    // view goes through all four, so each opening must set its frame afresh.
    for (const Case& c : {Case{"50", 50, false}, Case{"5000", height(), false},
                          Case{"-20", 0, false}, Case{"", 1, true}}) {
        SCOPED_TRACE(c.height);
        // The 999 in the width's place has no effect; the frame below is as wide as the window.
        run(root(), "openSlibing?2&0&bottom.html&&999&" + c.height);
        ASSERT_NE(window().slibingView(SiblingSide::Bottom), nullptr);
        EBrowserView& bottom = *window().slibingView(SiblingSide::Bottom);
        // The bottom sibling is placed by its lower edge: with height 50 its y is height() - 50.
        EXPECT_EQ(bottom.frame(), (Rect{0, height() - c.expected, width(), c.expected}));
        EXPECT_EQ((bottom.mFlag & F_EBRW_VIEW_FLAG_HEIGHT_AUTO) != 0, c.followsContent);
        EXPECT_EQ(bottom.mType, F_EBRW_VIEW_TYPE_SLIBING_BOTTOM);
        EXPECT_EQ(bottom.superview(), nullptr) << "not shown yet";
    }
    // Reopening keeps the view and loads each page, resolved against the calling page.
    FakeWebContent& page = BrowserStage::pageOf(*window().slibingView(SiblingSide::Bottom));
    // Four openings gave four loads in one web content, so the view was kept and not built anew
    // each time.
    EXPECT_EQ(page.loads().size(), 4u);
    EXPECT_EQ(page.loads().back().url,
              BUtility::stringToUrl(*BUtility::makeUrl(stage->mainIndexUrl(), "bottom.html")));

    // Page text loads with the calling page as base; empty data loads nothing.
    run(root(), "openSlibing?1&1&&%3Cb%3Ehi%3C%2Fb%3E&&40");
    FakeWebContent& top = BrowserStage::pageOf(*window().slibingView(SiblingSide::Top));
    ASSERT_EQ(top.loads().size(), 1u);
    // With data type 1 the fourth argument, percent-decoded, is the page itself.
    EXPECT_EQ(top.loads()[0].html, "<b>hi</b>");
    EXPECT_EQ(top.loads()[0].url, stage->mainIndexUrl());
    // The third argument does not stand in for the missing text: with data type 1 an address alone
    // loads nothing.
    run(root(), "openSlibing?1&1&x.html&&&40");
    EXPECT_EQ(top.loads().size(), 1u);

    // Only a main view opens siblings.
    run(*window().slibingView(SiblingSide::Top), "openSlibing?2&0&other.html&&&10");
    // The bottom sibling exists already, so an accepted command would have shown up as a fifth
    // load.
    EXPECT_EQ(page.loads().size(), 4u);
}

TEST_F(WindowViews, ASiblingThatFollowsItsContentTakesItsHeightAndTellsTheMainPage) {
    run(root(), "openSlibing?2&0&bottom.html&&&");
    EBrowserView& bottom = *window().slibingView(SiblingSide::Bottom);
    FakeWebContent& page = BrowserStage::pageOf(bottom);
    // The content is 44 high in a viewport of 1, the height a sibling gets when opened with an
    // empty one. It is set before the load completes so that it is there when the view takes its
    // height.
    page.setScrollMetrics(ScrollMetrics{0, 44, 1});
    ASSERT_TRUE(page.completeLoad());
    // The number is the sibling's side, 2 for the bottom, the same one the commands use.
    EXPECT_EQ(rootEvents(), (std::vector<std::string>{"window.uexOnload(2)"}));
    run(root(), "showSlibing?2");
    EXPECT_EQ(bottom.frame(), (Rect{0, height() - 44, width(), 44}));
}

TEST_F(WindowViews, TwoSiblingsShowTogetherOnceBothHaveLoaded) {
    run(root(), "openSlibing?1&0&top.html&&&50");
    run(root(), "openSlibing?2&0&bottom.html&&&60");
    EBrowserView& top = *window().slibingView(SiblingSide::Top);
    EBrowserView& bottom = *window().slibingView(SiblingSide::Bottom);
    ASSERT_TRUE(BrowserStage::pageOf(top).completeLoad());

    // The top page is ready, but as a second sibling is open and still loading, neither view is
    // put in the window.
    run(root(), "showSlibing?1");  // the bottom page is still loading
    EXPECT_EQ(top.superview(), nullptr);
    EXPECT_EQ(bottom.superview(), nullptr);

    ASSERT_TRUE(BrowserStage::pageOf(bottom).completeLoad());
    run(root(), "showSlibing?2");
    // The last command names only the bottom, yet both siblings are now shown, the top one first.
    EXPECT_EQ(rootEvents(),
              (std::vector<std::string>{"window.uexOnload(1)", "window.uexOnload(2)",
                                        "window.uexOnshow(1)", "window.uexOnshow(2)"}));
    // The window held one child before, so the siblings are added behind it, top and then bottom.
    // Later children lie in front.
    const auto& children = window().subviews();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[1], &top);
    EXPECT_EQ(children[2], &bottom);

    // Shown siblings are not shown again.
    stage->rootPage().clearStatements();
    run(root(), "showSlibing?1");
    run(root(), "showSlibing?2");
    EXPECT_TRUE(rootEvents().empty());
}

TEST_F(WindowViews, ASingleSiblingShowsBeforeItsPageHasLoaded) {
    run(root(), "openSlibing?1&0&top.html&&&50");
    // With no second sibling open there is nothing to wait for, so the view appears while its page
    // is still loading.
    run(root(), "showSlibing?1");
    EBrowserView& top = *window().slibingView(SiblingSide::Top);
    EXPECT_EQ(top.superview(), &window());
    EXPECT_EQ(top.frame(), (Rect{0, 0, width(), 50}));
    EXPECT_EQ(rootEvents(), (std::vector<std::string>{"window.uexOnshow(1)"}));
    // Here uexOnload follows uexOnshow, the reverse of the order with two siblings. A page cannot
    // count on either coming first.
    ASSERT_TRUE(BrowserStage::pageOf(top).completeLoad());
    EXPECT_EQ(rootEvents().back(), "window.uexOnload(1)");
}

TEST_F(WindowViews, CloseSlibingRemovesAndReleasesTheView) {
    run(root(), "openSlibing?1&0&top.html&&&50");
    run(root(), "showSlibing?1");
    run(root(), "closeSlibing?2");  // none there
    ASSERT_NE(window().slibingView(SiblingSide::Top), nullptr);
    // Counted before the close, so that the drop by one below can only be the sibling's content.
    const size_t pages = test.webContents.contents().size();
    run(root(), "closeSlibing?1");
    EXPECT_EQ(window().slibingView(SiblingSide::Top), nullptr);
    EXPECT_EQ(window().subviews().size(), 1u);
    // Lets the main loop take one turn without time passing. The release may wait until then, so
    // the content is not counted earlier.
    test.mainLoop.advance(0);
    EXPECT_EQ(test.webContents.contents().size(), pages - 1);
}

TEST_F(WindowViews, PopoverFrameRules) {
    // Whole numbers keep the arguments short: std::to_string on the double would write 320 as
    // "320.000000".
    const int w = static_cast<int>(width());
    const int h = static_cast<int>(height());
    struct Case {
        std::string args;  // x&y&width&height
        bool opens;
    };
    // The origin may lie on the right or bottom edge but not beyond it, nor left of 0. The size is
    // not held to the window: 10 wide at x = w is accepted. A zero, empty or negative size is
    // refused.
    const std::vector<Case> cases = {
        {std::to_string(w) + "&0&10&10", true},       // on the right edge: accepted
        {std::to_string(w + 1) + "&0&10&10", false},  // one point beyond
        {"0&" + std::to_string(h) + "&10&10", true},  // on the bottom edge
        {"0&" + std::to_string(h + 1) + "&10&10", false},
        {"-1&0&10&10", false},
        {"0&0&0&10", false},
        {"0&0&10&&", false},
        {"0&0&-10&10", false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].args);
        // A name of its own for each case, so that a refused one cannot find a popover left by an
        // earlier case.
        const std::string name = "p" + std::to_string(i);
        run(root(), "openPopover?" + name + "&0&pop.html&&" + cases[i].args + "&0&0");
        EXPECT_EQ(window().popBrwViewForKey(name) != nullptr, cases[i].opens);
    }
    run(root(), "openPopover?&0&pop.html&&0&0&10&10&0&0");
    // The two are p0 and p2, the edge cases. The command with an empty name just above added none.
    EXPECT_EQ(window().popoverCount(), 2u);
}

TEST_F(WindowViews, PopoverLifecycle) {
    run(root(), "openPopover?pop&0&pop.html&&10&20&100&200&18&0");
    EBrowserView* pop = window().popBrwViewForKey("pop");
    ASSERT_NE(pop, nullptr);
    FakeWebContent& page = BrowserStage::pageOf(*pop);
    EXPECT_EQ(pop->superview(), nullptr) << "shown once loaded";
    ASSERT_TRUE(page.completeLoad());
    EXPECT_EQ(pop->superview(), &window());
    // The ninth argument is the font size. It is set by a statement in the popover's page, here
    // 18px.
    EXPECT_EQ(page.countOf("document.body.style.fontSize='18px';"), 1u);

    // Opening it again with new coordinates reloads the page but keeps the frame.
    run(root(), "openPopover?pop&0&again.html&&0&0&50&50&0&0");
    EXPECT_EQ(window().popBrwViewForKey("pop"), pop);
    // The frame belongs to the first opening. To move an open popover a page has to use
    // setPopoverFrame.
    EXPECT_EQ(pop->frame(), (Rect{10, 20, 100, 200}));
    EXPECT_EQ(page.loads().size(), 2u);

    // Without a page it comes to the front.
    run(root(), "openSlibing?1&0&top.html&&&50");
    run(root(), "showSlibing?1");
    // Puts another view in front first; otherwise the popover would be at the back of the list
    // already and the next check would prove nothing.
    ASSERT_EQ(window().subviews().back(), window().slibingView(SiblingSide::Top));
    run(root(), "openPopover?pop&&&&0&0&50&50&0&0");
    EXPECT_EQ(window().subviews().back(), pop);
    run(root(), "openPopover?pop&7&x.html&&0&0&50&50&0&0");  // unknown data type: nothing
    // Still two loads: neither coming to the front nor the unknown data type touched the page.
    EXPECT_EQ(page.loads().size(), 2u);

    // setPopoverFrame: empty arguments keep their coordinate.
    run(root(), "setPopoverFrame?pop&30&&&");
    EXPECT_EQ(pop->frame(), (Rect{30, 20, 100, 200}));
    run(root(), "setPopoverFrame?pop&&5&&60");
    // Only y and height were given. The x of 30 comes from the command before, and the width of
    // 100 from the opening.
    EXPECT_EQ(pop->frame(), (Rect{30, 5, 100, 60}));
    run(root(), "setPopoverFrame?none&1&1&1&1");

    // Script by window name (empty: the calling view's window) and popover name.
    run(root(), "evaluatePopoverScript?&pop&a()%3B");
    run(root(), "evaluatePopoverScript?root&pop&b()%3B");
    run(root(), "evaluatePopoverScript?missing&pop&c()%3B");
    run(root(), "evaluatePopoverScript?&pop&");
    // The script is percent-decoded before it runs, so a()%3B arrives as a(); and both ways of
    // naming the window reach the same popover.
    EXPECT_EQ(page.countOf("a();"), 1u);
    EXPECT_EQ(page.countOf("b();"), 1u);
    EXPECT_EQ(page.countOf("c();"), 0u);

    // A popover opens no popover, but it can close itself.
    run(*pop, "openPopover?inner&0&in.html&&0&0&10&10&0&0");
    EXPECT_EQ(window().popBrwViewForKey("inner"), nullptr);
    const size_t pages = test.webContents.contents().size();
    // The command runs in the very view it closes, so the view has to outlast the call.
    run(*pop, "closePopover?pop");
    EXPECT_EQ(window().popBrwViewForKey("pop"), nullptr);
    // Has to stay ahead of advance(0): pop is still used here, and the closed popover's content is
    // gone after that turn.
    EXPECT_EQ(window().indexOfSubview(*pop), std::nullopt);
    test.mainLoop.advance(0);
    EXPECT_EQ(test.webContents.contents().size(), pages - 1);
}

TEST_F(WindowViews, MissingEmptyAndUnknownSiblingArguments) {
    // One argument short, or an empty or unknown side: nothing opens.
    for (const char* command : {"openSlibing?1&0&top.html&&", "openSlibing?&0&top.html&&&50",
                                "openSlibing?0&0&top.html&&&50"}) {
        run(root(), command);
        EXPECT_EQ(window().slibingView(SiblingSide::Top), nullptr) << command;
    }
    // An unknown data type opens the sibling without a page.
    run(root(), "openSlibing?1&7&top.html&&&50");
    // Unlike an empty data type, an unknown one does not refuse the command; it only leaves the
    // view without a load.
    ASSERT_NE(window().slibingView(SiblingSide::Top), nullptr);
    EBrowserView& top = *window().slibingView(SiblingSide::Top);
    EXPECT_TRUE(BrowserStage::pageOf(top).loads().empty());

    for (const char* command : {"showSlibing", "showSlibing?", "showSlibing?3"}) {
        run(root(), command);
        EXPECT_EQ(top.superview(), nullptr) << command;
    }
    // Shows that the view could be shown all along, so it was the arguments that held the three
    // commands before it back.
    run(root(), "showSlibing?1");
    EXPECT_EQ(top.superview(), &window());
    for (const char* command : {"closeSlibing", "closeSlibing?", "closeSlibing?0"}) {
        run(root(), command);
        // Compares the address and not just the presence, so a view closed and made anew would be
        // noticed.
        EXPECT_EQ(window().slibingView(SiblingSide::Top), &top) << command;
    }
}

TEST_F(WindowViews, MissingAndEmptyPopoverArguments) {
    run(root(), "openPopover?pop&0&pop.html&&10&20&100&200&0");  // no flags
    EXPECT_EQ(window().popBrwViewForKey("pop"), nullptr);
    // One argument more than the refused command: font size and flags are both empty here, but
    // both are there.
    run(root(), "openPopover?pop&0&pop.html&&10&20&100&200&&");
    EBrowserView* pop = window().popBrwViewForKey("pop");
    ASSERT_NE(pop, nullptr);
    FakeWebContent& page = BrowserStage::pageOf(*pop);
    EXPECT_EQ(page.countOf("fontSize"), 0u) << "an empty font size is 0";

    // A coordinate left out keeps the popover's, like an empty one.
    struct Case {
        const char* args;
        Rect frame;
    };
    // Each frame builds on the one before. The first case sets x to 30, the second y to 5, the
    // third the height to 60, and the bare name changes nothing.
    const Case cases[] = {
        {"pop&30", {30, 20, 100, 200}},
        {"pop&&5", {30, 5, 100, 200}},
        {"pop&&&&60", {30, 5, 100, 60}},
        {"pop", {30, 5, 100, 60}},
    };
    for (const Case& c : cases) {
        run(root(), std::string("setPopoverFrame?") + c.args);
        EXPECT_EQ(pop->frame(), c.frame) << c.args;
    }

    run(root(), "evaluatePopoverScript?&pop");
    // The script argument is missing, so no statement at all may reach the page.
    EXPECT_EQ(page.statements().size(), 0u);
    run(root(), "closePopover");
    EXPECT_EQ(window().popBrwViewForKey("pop"), pop);
    run(root(), "closePopover?");
    EXPECT_EQ(window().popBrwViewForKey("pop"), pop);
}

TEST_F(WindowViews, AWidgetFileIsReadWithTheDataAppendedAndItsOwnAddressAsBase) {
    test.writeBundleFile("widget/part.html", "<p>part</p>");
    const std::string address = "file://" + test.bundle() + "/widget/part.html";
    run(root(), "openSlibing?1&2&part.html&%3Ci%3Etail%3C%2Fi%3E&&40");
    const FakeWebContent& top = BrowserStage::pageOf(*window().slibingView(SiblingSide::Top));
    ASSERT_EQ(top.loads().size(), 1u);
    // The file is read first and handed over as text, which is what allows the data to be
    // appended. The address then serves as base for the links in it.
    EXPECT_EQ(top.loads()[0].kind, FakeWebContent::Load::Kind::Html);
    EXPECT_EQ(top.loads()[0].html, "<p>part</p><i>tail</i>");
    EXPECT_EQ(top.loads()[0].url, address);

    // A popover needs the data; without it no page was given.
    run(root(), "openPopover?pop&2&part.html&&0&0&10&10&0&0");
    EBrowserView* pop = window().popBrwViewForKey("pop");
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(BrowserStage::pageOf(*pop).loads().empty());
    // The popover is already open, so this loads into the same view. The "!" is the data, and it
    // ends up right after the file's text.
    run(root(), "openPopover?pop&2&part.html&!&0&0&10&10&0&0");
    ASSERT_EQ(BrowserStage::pageOf(*pop).loads().size(), 1u);
    EXPECT_EQ(BrowserStage::pageOf(*pop).loads()[0].html, "<p>part</p>!");
    // A file that cannot be read loads nothing.
    run(root(), "openPopover?pop&2&missing.html&!&0&0&10&10&0&0");
    // The count stays at one, so the page loaded before remains and is not replaced by the data
    // alone.
    EXPECT_EQ(BrowserStage::pageOf(*pop).loads().size(), 1u);
}

TEST_F(WindowViews, SiblingsAndPopoversShareTheWindowsWebProcess) {
    run(root(), "openSlibing?1&0&top.html&&&50");
    run(root(), "openPopover?pop&0&pop.html&&0&0&10&10&0&0");
    auto* group = BrowserStage::pageOf(root()).group();
    // Checked first, because the comparisons below would also hold if none of the pages had a
    // group.
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(BrowserStage::pageOf(*window().slibingView(SiblingSide::Top)).group(), group);
    EXPECT_EQ(BrowserStage::pageOf(*window().popBrwViewForKey("pop")).group(), group);
}

}  // namespace
}  // namespace tessera
