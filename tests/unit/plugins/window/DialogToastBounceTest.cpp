/*
 * Sends uexWindow commands from a loaded root page and checks what they show and what they report
 * back. Dialogs are read from a scripted double that also plays the user's taps, toasts from the
 * plug-in's own fields and the window's subviews. Answers and bounce events arrive as script
 * statements recorded by the page, in order, so tests clear them before checking that nothing was
 * said. Time moves through the test main loop, which makes toast durations exact.
 */
#include <gtest/gtest.h>

#include "../../browser/BrowserTestSupport.h"
#include "bridge/BridgeScript.h"
#include "browser/BouncePullState.h"
#include "browser/EBrowserViewBounceView.h"
#include "plugins/window/EUExWindow.h"

namespace tessera {
namespace {

using testing::BrowserStage;
using testing::FakeWebContent;
using testing::ScriptedDialogs;

class WindowFeedback : public testing::LoadedStageTest {
  protected:
    FakeWebContent& page() const { return stage->rootPage(); }
    // The cast is unchecked and the result is dereferenced at once, so the root view has to carry
    // a plug-in under this name, and it has to be an EUExWindow.
    EUExWindow& plugin() const {
        return *static_cast<EUExWindow*>(root().meUExManager->plugin("uexWindow"));
    }
    // Returns copies in the order the page ran them, so a result outlives clearStatements() and
    // can be compared as a whole sequence.
    std::vector<std::string> statementsWith(std::string_view part) const {
        return page().statementsContaining({part});
    }
};

// --- Dialogs --------------------------------------------------------------------------

TEST_F(WindowFeedback, ConfirmAndAlertAnswers) {
    // The third argument is split at commas into button labels, and their order fixes the numbers
    // the page gets back: OK is 0, Cancel is 1.
    run(root(), "confirm?T&M&OK,Cancel");
    ASSERT_EQ(test.dialogs.count(), 1u);
    EXPECT_EQ(test.dialogs.newest()->alert.buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_FALSE(test.dialogs.newest()->alert.hasTextField);
    ASSERT_TRUE(test.dialogs.answer(1));
    run(root(), "confirm?T&M&OK,Cancel");
    ASSERT_TRUE(test.dialogs.answer(0));
    // The page was not cleared between the two dialogs, so both callbacks are here in the order of
    // the taps. The last number is the tapped button: answer(1) gives (0,2,1), answer(0) gives
    // (0,2,0).
    EXPECT_EQ(
        statementsWith("cbConfirm"),
        (std::vector<std::string>{"if(uexWindow.cbConfirm!=null){uexWindow.cbConfirm(0,2,1);}",
                                  "if(uexWindow.cbConfirm!=null){uexWindow.cbConfirm(0,2,0);}"}));

    // Drops the two confirm callbacks, which would otherwise fail the emptiness check after the
    // alert.
    page().clearStatements();
    run(root(), "alert?T&M&Fine");
    EXPECT_EQ(test.dialogs.newest()->alert.buttons, (std::vector<std::string>{"Fine"}));
    ASSERT_TRUE(test.dialogs.answer(0));
    EXPECT_TRUE(page().statements().empty()) << "an alert only closes";
}

TEST_F(WindowFeedback, PromptAnswersNumberAndValue) {
    // The third argument is percent-decoded and becomes the placeholder, not the initial text, so
    // a user who types nothing does not send it back.
    run(root(), "prompt?T&M&type%20here&OK,Cancel");
    const ScriptedDialogs::Record* shown = test.dialogs.newest();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->alert.hasTextField);
    EXPECT_EQ(shown->alert.textFieldValue, "") << "the field starts empty";
    EXPECT_EQ(shown->alert.textFieldPlaceholder, "type here");
    // The quotes test two layers of escaping. JSON turns a'b"c into a'b\"c, and quoting that as a
    // script string escapes the apostrophe and doubles the backslash, giving a\'b\\"c. With one
    // layer missing, the page could not parse the value.
    ASSERT_TRUE(test.dialogs.answer(1, "a'b\"c"));
    // An empty placeholder and a single button are accepted. The empty answer below reaches the
    // page as the text "null", not as an empty string.
    run(root(), "prompt?T&M&&OK");
    ASSERT_TRUE(test.dialogs.answer(0, ""));
    EXPECT_EQ(
        statementsWith("cbPrompt"),
        (std::vector<std::string>{
            R"(if(uexWindow.cbPrompt!=null){uexWindow.cbPrompt(0,1,'{"num":1,"value":"a\'b\\"c"}');})",
            R"(if(uexWindow.cbPrompt!=null){uexWindow.cbPrompt(0,1,'{"num":0,"value":"null"}');})"}));
}

TEST_F(WindowFeedback, OnlyTheNewestDialogsKindIsRemembered) {
    run(root(), "confirm?T&M&Yes,No");
    // Opened while the confirm is still up. The later command decides how a tap on either dialog
    // is reported.
    run(root(), "prompt?T&M&&OK,Cancel");
    ASSERT_EQ(test.dialogs.openCount(), 2u) << "the older dialog stays on screen";
    // Tapping the older confirm answers as the newest kind, a prompt.
    ASSERT_TRUE(test.dialogs.answerAt(0, 1));
    // The tap on button 1 keeps its number but goes out in the prompt's form, and as no text came
    // with it the value is "null".
    EXPECT_TRUE(statementsWith("cbConfirm").empty());
    EXPECT_EQ(
        statementsWith("cbPrompt"),
        (std::vector<std::string>{
            R"(if(uexWindow.cbPrompt!=null){uexWindow.cbPrompt(0,1,'{"num":1,"value":"null"}');})"}));

    // An alert shown last makes an older confirm's tap answer nothing.
    page().clearStatements();
    run(root(), "confirm?T&M&Yes,No");
    run(root(), "alert?T&M&OK");
    // Counting from the first dialog shown, index 2 is the second confirm: confirm 0, prompt 1,
    // confirm 2, alert 3. Answered dialogs keep their place in that count.
    ASSERT_TRUE(test.dialogs.answerAt(2, 0));
    EXPECT_TRUE(page().statements().empty());
}

TEST_F(WindowFeedback, ActionSheetTakesOneToFiveLabels) {
    // Six labels are one too many, and the whole command is dropped rather than cut to five.
    run(root(), "actionSheet?T&Cancel&a,b,c,d,e,f");
    EXPECT_EQ(test.dialogs.count(), 0u);
    run(root(), "actionSheet?T&Cancel&a,b,c,d,e");
    ASSERT_EQ(test.dialogs.count(), 1u);
    EXPECT_EQ(test.dialogs.newest()->sheet.cancelLabel, "Cancel");
    EXPECT_EQ(test.dialogs.newest()->sheet.labels.size(), 5u);
    ASSERT_TRUE(test.dialogs.answer(5));  // the cancel button follows the labels
    // Labels a to e are 0 to 4, so cancel is 5. The page gets a callback for it like for a label
    // and has to compare the number with its own label count.
    EXPECT_EQ(statementsWith("cbActionSheet"),
              (std::vector<std::string>{
                  "if(uexWindow.cbActionSheet!=null){uexWindow.cbActionSheet(0,2,5);}"}));
}

TEST_F(WindowFeedback, DialogsOfAGonePluginAreDismissedUnanswered) {
    auto window =
        stage->rootWindow().makeBrowserView(Rect{0, 0, 10, 10}, "pop", F_EBRW_VIEW_TYPE_POPOVER);
    // These run in the popover's own plug-in, not the root's, so they belong to the view that is
    // about to go.
    run(*window, "confirm?T&M&OK");
    run(*window, "actionSheet?T&C&a");
    // Destroying the view has to take its open dialogs along. A dialog left on screen could still
    // be tapped and would answer to a plug-in that no longer exists.
    window.reset();
    EXPECT_EQ(test.dialogs.openCount(), 0u);
    EXPECT_FALSE(test.dialogs.answer(0));
}

TEST_F(WindowFeedback, CommandsWithoutAllTheirArgumentsShowNothing) {
    for (const char* command :
         {"alert?T&M", "confirm?T&M", "prompt?T&M&default", "actionSheet?T&C", "toast?0&5"}) {
        // Each command stops one argument short of what it needs. The dialog count is a running
        // total, so a single dialog from an earlier command would fail the rest of the loop too.
        run(root(), command);
        EXPECT_EQ(test.dialogs.count(), 0u) << command;
        EXPECT_EQ(plugin().mToastView, nullptr) << command;
    }
    // Empty arguments are read: an empty label list is one empty button, an empty toast
    // type and position a text toast in the centre.
    run(root(), "alert?&&");
    // "alert?&&" is three empty arguments, not none: the separators alone make the command
    // complete.
    ASSERT_EQ(test.dialogs.count(), 1u);
    EXPECT_EQ(test.dialogs.newest()->alert.buttons, (std::vector<std::string>{""}));
    // Three arguments are enough for a toast; the duration may be left out.
    run(root(), "toast?&&hi");
    ASSERT_NE(plugin().mToastView, nullptr);
    EXPECT_EQ(plugin().mToastView->type(), 0);
    EXPECT_EQ(plugin().mToastView->mPos, BToastView::kCentre);
}

// --- Toasts -----------------------------------------------------------------------------

TEST_F(WindowFeedback, ToastPositionsFormAGridOverTheWindow) {
    // Positions 1 to 9 run row by row in three columns: column (n-1)%3, row (n-1)/3. For 6 that is
    // column 2, row 1, so x is W-120 and y is (H-80)/2. A number beyond 9 and an empty one both
    // end in the centre, like 5.
    const double W = stage->rootWindow().frame().width;
    const double H = stage->rootWindow().frame().height;
    const double w = 120, h = 80;
    const std::vector<std::pair<std::string, Rect>> cases = {
        {"1", {0, 0, w, h}},
        {"2", {(W - w) / 2, 0, w, h}},
        {"3", {W - w, 0, w, h}},
        {"4", {0, (H - h) / 2, w, h}},
        {"5", {(W - w) / 2, (H - h) / 2, w, h}},
        {"6", {W - w, (H - h) / 2, w, h}},
        {"7", {0, H - h, w, h}},
        {"8", {(W - w) / 2, H - h, w, h}},
        {"9", {W - w, H - h, w, h}},
        {"10", {(W - w) / 2, (H - h) / 2, w, h}},
        {"", {(W - w) / 2, (H - h) / 2, w, h}},
    };
    for (const auto& [pos, frame] : cases) {
        SCOPED_TRACE(pos);
        run(root(), "toast?0&" + pos + "&hello&0");
        ASSERT_NE(plugin().mToastView, nullptr);
        EXPECT_EQ(plugin().mToastView->frame(), frame);
        // The toast is a child of the window, not of the view that asked for it, so its grid is
        // measured against the window.
        EXPECT_EQ(plugin().mToastView->superview(), &stage->rootWindow());
    }
    // A new toast replaced each one before.
    size_t toasts = 0;
    // mToastView only knows the latest toast, so the window's children are counted to find any
    // earlier one left on screen.
    for (View* child : stage->rootWindow().subviews()) {
        toasts += dynamic_cast<BToastView*>(child) ? 1 : 0;
    }
    EXPECT_EQ(toasts, 1u);
}

TEST_F(WindowFeedback, AShownToastMovesWhenTheDeviceTurns) {
    run(root(), "toast?0&9&hello&0");
    ASSERT_NE(plugin().mToastView, nullptr);
    stage->rootView().mwWgt->orientation = 1 | 8;  // portrait and landscape (3)
    ASSERT_TRUE(stage->controller->setDeviceOrientation(3));
    const Rect window = stage->rootWindow().frame();
    // Makes sure the window really turned before the toast is checked; in an unturned window the
    // frame below would prove nothing.
    ASSERT_GT(window.width, window.height);
    // The toast keeps its position number and not its coordinates: position 9 is worked out again
    // as the bottom right corner of the turned window.
    EXPECT_EQ(plugin().mToastView->frame(),
              (Rect{window.width - 120, window.height - 80, 120, 80}));
    // A turn the widget does not allow leaves it where it is.
    const Rect before = plugin().mToastView->frame();
    stage->controller->setDeviceOrientation(4);
    EXPECT_EQ(plugin().mToastView->frame(), before);
}

TEST_F(WindowFeedback, ToastLookByType) {
    run(root(), "toast?0&5&hello&0");
    // This pointer holds only until the next toast command, which replaces the object. The later
    // blocks therefore fetch it again.
    BToastView* text = plugin().mToastView.get();
    EXPECT_EQ(text->backgroundColor(), (Color{0, 0, 0, 0.6}));
    EXPECT_EQ(text->mIndicatorView, nullptr);
    EXPECT_EQ(text->mTextView->text(), "hello");
    // The 40-high text is centred in the 80-high toast: 20 above, 40 text, 20 below.
    EXPECT_EQ(text->mTextView->frame(), (Rect{0, 20, 120, 40}));
    EXPECT_EQ(text->mTextView->fontSize(), 12);

    run(root(), "toast?1&5&wait&0");
    BToastView* busy = plugin().mToastView.get();
    ASSERT_NE(busy->mIndicatorView, nullptr);
    EXPECT_TRUE(busy->mIndicatorView->isAnimating());
    // The 37-wide indicator is centred across the toast, (120-37)/2 = 41.5, and the text moves
    // down from 20 to 40 to make room for it.
    EXPECT_EQ(busy->mIndicatorView->frame(), (Rect{41.5, 6.5, 37, 37}));
    EXPECT_EQ(busy->mTextView->frame(), (Rect{0, 40, 120, 40}));

    // A type other than 0 and 1 still makes a toast, but a clear one with no children, so nothing
    // is seen.
    run(root(), "toast?4&5&x&0");
    EXPECT_EQ(plugin().mToastView->backgroundColor(), Color::clear());
    EXPECT_TRUE(plugin().mToastView->subviews().empty());
}

TEST_F(WindowFeedback, ToastTimers) {
    run(root(), "toast?0&5&stays&0");
    // Replaces the toast before it, so the minute that follows is spent on a toast without a
    // duration. A duration of 0 is put to the test by "second" below.
    run(root(), "toast?0&5&stays");  // no duration
    test.mainLoop.advance(60000);
    EXPECT_NE(plugin().mToastView, nullptr);

    run(root(), "toast?0&5&short&1500");
    // Stops one millisecond short and then takes the last one, which pins the closing to exactly
    // 1500 ms.
    test.mainLoop.advance(1499);
    ASSERT_NE(plugin().mToastView, nullptr);
    test.mainLoop.advance(1);
    EXPECT_EQ(plugin().mToastView, nullptr);
    // The toast has left the window as well as the plug-in's field.
    EXPECT_EQ(stage->rootWindow().subviews().size(), 1u);

    // A replaced toast's timer does not close its successor.
    run(root(), "toast?0&5&first&1000");
    // Half of the first toast's second is used up here. The advance after the second toast then
    // passes the moment the first would have closed.
    test.mainLoop.advance(500);
    run(root(), "toast?0&5&second&0");
    test.mainLoop.advance(1000);
    ASSERT_NE(plugin().mToastView, nullptr);
    EXPECT_EQ(plugin().mToastView->mTextView->text(), "second");

    run(root(), "closeToast");
    EXPECT_EQ(plugin().mToastView, nullptr);
    // Counts timers on the whole main loop, so neither the replaced toast's nor the closed one's
    // may linger.
    EXPECT_EQ(test.mainLoop.pendingTimers(), 0u);
}

TEST_F(WindowFeedback, ANewPageClosesTheToast) {
    run(root(), "toast?0&5&bye&5000");
    // No time passes in this test, so it is the navigation that closes the toast, and the 5000 ms
    // timer has to stop with it.
    ASSERT_TRUE(page().navigate("file:///w/next.html"));
    EXPECT_EQ(plugin().mToastView, nullptr);
    EXPECT_FALSE(plugin().mToastTimer.isActive());
}

// --- Pull-to-refresh ----------------------------------------------------------------------
// How the page steers its view's pull-to-refresh; the behaviour itself is
// PullToRefresh's (browser/PullToRefreshTest).

class PullToRefreshCommands : public WindowFeedback {
  protected:
    std::vector<std::string> events() const { return statementsWith("onBounceStateChange"); }
    static std::string event(int edge, int state) {
        // Builds the expected text with the program's own function, so these tests check which
        // events come and in what order, not how they are spelled. Edge 0 is the top and 1 the
        // bottom.
        return bounceEventStatement(static_cast<BounceEdge>(edge), static_cast<BounceEvent>(state));
    }
    tessera::PullToRefresh& pull() const { return root().pullToRefresh(); }
    // Content 1000 high in a 400-high viewport: the bottom threshold lies at 665.
    void scroll(double y) const { pull().scrollChanged(ScrollMetrics{y, 1000, 400}); }
};

TEST_F(PullToRefreshCommands, APullPastTheTopThresholdRefreshesUntilReset) {
    run(root(), "notifyBounceEvent?0&");  // an empty value turns the events on
    scroll(-40);
    scroll(-50);
    scroll(-70);
    // Three scroll steps give two events: a step that does not change the pull's state is not
    // reported again.
    EXPECT_EQ(events(), (std::vector<std::string>{event(0, 0), event(0, 1)}));
    pull().dragEnded();
    EXPECT_EQ(events().back(), event(0, 2));
    EXPECT_EQ(pull().pullState(BounceEdge::Top), 2);
    EXPECT_TRUE(pull().isRefreshing(BounceEdge::Top));
    // The page is held 60 down while it refreshes, and it stays there until the page sends
    // resetBounceView.
    EXPECT_EQ(pull().contentInset(BounceEdge::Top), 60);

    // While refreshing, pulls are not reported and the hold stays.
    scroll(-60);
    scroll(-80);
    pull().dragEnded();
    EXPECT_EQ(events().size(), 3u);
    EXPECT_EQ(pull().contentInset(BounceEdge::Top), 60);

    // Reset gives back the inset and ends the refresh, but leaves the last pull state standing, so
    // code that wants to know about a running refresh must ask isRefreshing().
    run(root(), "resetBounceView?0");
    EXPECT_EQ(pull().contentInset(BounceEdge::Top), 0);
    EXPECT_FALSE(pull().isRefreshing(BounceEdge::Top));
    EXPECT_EQ(pull().pullState(BounceEdge::Top), 2) << "until the next pull changes it";
    scroll(-70);
    EXPECT_EQ(events().back(), event(0, 1));
}

TEST_F(PullToRefreshCommands, ControlArguments) {
    // Edge type rules.
    run(root(), "notifyBounceEvent?&1");
    run(root(), "notifyBounceEvent?2&1");
    EXPECT_FALSE(pull().eventsEnabled(BounceEdge::Top));
    EXPECT_FALSE(pull().eventsEnabled(BounceEdge::Bottom));
    run(root(), "showBounceView?");
    run(root(), "showBounceView?2");
    EXPECT_EQ(pull().bounceView(BounceEdge::Top), nullptr);
    EXPECT_EQ(pull().bounceView(BounceEdge::Bottom), nullptr);

    // setBounce: 1 on, 0 or empty off, others nothing.
    run(root(), "setBounce?1");
    EXPECT_TRUE(pull().bounces());
    // Sent while bouncing is on, so that staying on shows the value was ignored and not taken as
    // "on" or "off".
    run(root(), "setBounce?7");
    EXPECT_TRUE(pull().bounces());
    run(root(), "setBounce?");
    EXPECT_FALSE(pull().bounces());

    // Bounce views belong to main views and popovers, not siblings; events to any view.
    run(root(), "openSlibing?1&0&top.html&&&50");
    EBrowserView& top = *stage->rootWindow().slibingView(SiblingSide::Top);
    run(top, "showBounceView?0");
    // Uses the bottom edge, so the two checks below cannot be confused: the sibling refuses the
    // top view but accepts the events.
    run(top, "notifyBounceEvent?1&1");
    EXPECT_EQ(top.pullToRefresh().bounceView(BounceEdge::Top), nullptr);
    EXPECT_TRUE(top.pullToRefresh().eventsEnabled(BounceEdge::Bottom));
}

TEST_F(PullToRefreshCommands, MissingEmptyAndUnknownEdgesAndValues) {
    // A command without its arguments changes nothing.
    run(root(), "setBounce?1");
    // Without the question mark there is no argument at all and nothing changes, whereas
    // "setBounce?" carries one empty argument and turns bouncing off.
    run(root(), "setBounce");
    EXPECT_TRUE(pull().bounces());
    run(root(), "notifyBounceEvent?0");
    EXPECT_FALSE(pull().eventsEnabled(BounceEdge::Top));
    run(root(), "showBounceView");
    EXPECT_EQ(pull().bounceView(BounceEdge::Top), nullptr);

    struct Case {
        const char* command;
        bool topEvents;
        bool bottomEvents;
    };
    // Only 0 stops an edge's events; an empty edge or one other than 0 and 1 is nothing.
    const Case events[] = {
        {"notifyBounceEvent?1&", false, true},  {"notifyBounceEvent?0&2", true, true},
        {"notifyBounceEvent?1&0", true, false}, {"notifyBounceEvent?&0", true, false},
        {"notifyBounceEvent?2&0", true, false}, {"notifyBounceEvent?-1&1", true, false},
    };
    // The cases build on each other, and the flags are the state after each command. Bottom goes
    // on, top goes on (2 counts as on), bottom goes off, and the last three leave top on and
    // bottom off.
    for (const Case& c : events) {
        run(root(), c.command);
        EXPECT_EQ(pull().eventsEnabled(BounceEdge::Top), c.topEvents) << c.command;
        EXPECT_EQ(pull().eventsEnabled(BounceEdge::Bottom), c.bottomEvents) << c.command;
    }

    // Hiding and resetting read an empty edge as the top one; other edges do nothing.
    run(root(), "showBounceView?0");
    ASSERT_NE(pull().bounceView(BounceEdge::Top), nullptr);
    // Edge 1 is valid but names the bottom, so the top view must stay visible for it too.
    for (const char* command : {"hiddenBounceView", "hiddenBounceView?2", "hiddenBounceView?1"}) {
        run(root(), command);
        EXPECT_FALSE(pull().bounceView(BounceEdge::Top)->isHidden()) << command;
    }
    run(root(), "hiddenBounceView?");
    // Hiding keeps the view in place, which is why it can still be asked here.
    EXPECT_TRUE(pull().bounceView(BounceEdge::Top)->isHidden());
}

}  // namespace
}  // namespace tessera
