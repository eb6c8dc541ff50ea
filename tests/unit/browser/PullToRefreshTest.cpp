/*
 * Checks how scroll offsets and the end of a drag turn into refresh events, held space and bounce
 * views at the top and bottom of a page. Offsets are fed in as if the user were pulling: crossing
 * an edge's threshold sends a statement, and dragEnded starts a refresh if the last offset had
 * reached it. A refresh holds the page open by an inset until finishRefresh. The two edges are
 * enabled, shown and refreshed independently.
 */
#include "browser/PullToRefresh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/EBrowserViewBounceView.h"
#include "doubles/TestPlatform.h"
#include "view/View.h"

namespace tessera {
namespace {

// The pull-to-refresh of a 320 x 480 view over a page 1000 high in a 400-high viewport
// (the bottom threshold lies at 665); the statements it sends are recorded.
class PullToRefreshTest : public ::testing::Test {
  protected:
    // Content and viewport stay the same, so scrolling normally ends at 1000 - 400 = 600, and the
    // bottom threshold is 65 past that.
    void scroll(double y) { pull.scrollChanged(ScrollMetrics{y, 1000, 400}); }
    static std::string event(BounceEdge edge, BounceEvent kind) {
        return bounceEventStatement(edge, kind);
    }

    testing::TestPlatform test;
    View host{Rect{0, 0, 320, 480}};
    testing::FakeWebContent page;
    std::vector<std::string> sent;
    // Declared last because it is given the view and the page, and its callback writes to sent:
    // they are built before it and outlive it.
    PullToRefresh pull{host, page,
                       [this](const std::string& statement) { sent.push_back(statement); }};
};

// A statement goes out when the stage changes, not for each scroll. Here -10 starts pulling, -66
// is past, -64 is pulling again, -70 is past and -50 is pulling, while -30, -90 and -20 repeat the
// stage before them: eight scrolls, five statements.
TEST_F(PullToRefreshTest, CrossingTheThresholdBackAndForthReportsEachCrossing) {
    pull.setEventsEnabled(BounceEdge::Top, true);
    for (double y : {-10.0, -30.0, -66.0, -90.0, -64.0, -20.0, -70.0, -50.0}) {
        scroll(y);
    }
    const std::string pulling = event(BounceEdge::Top, kBounceEventPulling);
    const std::string past = event(BounceEdge::Top, kBounceEventPastThreshold);
    EXPECT_EQ(sent, (std::vector<std::string>{pulling, past, pulling, past, pulling}));
    pull.dragEnded();  // short of the threshold: no refresh
    EXPECT_EQ(sent.size(), 5u);
    EXPECT_FALSE(pull.isRefreshing(BounceEdge::Top));
}

// Switching events off overrides the earlier switching on, even with the header shown: a pull to
// -80 and a release leave its status and the inset unchanged.
TEST_F(PullToRefreshTest, WithEventsOffNothingIsSentOrHeld) {
    pull.showBounceView(BounceEdge::Top);
    pull.setEventsEnabled(BounceEdge::Top, true);
    pull.setEventsEnabled(BounceEdge::Top, false);
    scroll(-40);
    scroll(-80);
    pull.dragEnded();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(pull.contentInset(BounceEdge::Top), 0);
    EXPECT_EQ(pull.bounceView(BounceEdge::Top)->status(), EBrowserViewBounceView::kPullToUpdate);
}

// Offsets grow downwards here, so 670 is past the threshold and 650 is back to pulling. A refresh
// holds 60 at the bottom and leaves the top inset at 0.
TEST_F(PullToRefreshTest, TheBottomEdgeRefreshesWithoutTouchingTheTop) {
    pull.setEventsEnabled(BounceEdge::Bottom, true);
    scroll(100);  // any scroll below the top counts as pulling the bottom edge
    scroll(600);
    scroll(670);
    scroll(650);
    EXPECT_EQ(sent, (std::vector<std::string>{event(BounceEdge::Bottom, kBounceEventPulling),
                                              event(BounceEdge::Bottom, kBounceEventPastThreshold),
                                              event(BounceEdge::Bottom, kBounceEventPulling)}));
    scroll(665);
    pull.dragEnded();  // the threshold itself releases
    EXPECT_EQ(sent.back(), event(BounceEdge::Bottom, kBounceEventReleased));
    EXPECT_TRUE(pull.isRefreshing(BounceEdge::Bottom));
    EXPECT_EQ(pull.contentInset(BounceEdge::Bottom), 60);
    EXPECT_EQ(pull.contentInset(BounceEdge::Top), 0);
    pull.finishRefresh(BounceEdge::Bottom);
    EXPECT_EQ(pull.contentInset(BounceEdge::Bottom), 0);
    EXPECT_FALSE(pull.isRefreshing(BounceEdge::Bottom));
}

TEST_F(PullToRefreshTest, TheHeaderShowsEachStage) {
    pull.setEventsEnabled(BounceEdge::Top, true);
    pull.showBounceView(BounceEdge::Top);
    EBrowserViewBounceView* header = pull.bounceView(BounceEdge::Top);
    ASSERT_NE(header, nullptr);
    // As tall as the host and placed directly above the content, the header stays out of sight
    // until the page is pulled down.
    EXPECT_EQ(header->contentFrame(), (Rect{0, -480, 320, 480}));
    EXPECT_EQ(header->superview(), &host);
    EXPECT_EQ(header->mStatusLabel->text(), "Pull down to update...");
    EXPECT_EQ(header->arrowHalfTurns(), 1);

    scroll(-70);
    EXPECT_EQ(header->mStatusLabel->text(), "Release to update...");
    EXPECT_EQ(header->arrowHalfTurns(), 2);
    // The position on screen is the content position less the offset: -480 - (-70) = -410.
    EXPECT_EQ(header->frame().y, -480 + 70) << "it moves with the content";
    pull.dragEnded();
    EXPECT_EQ(header->mStatusLabel->text(), "Updating...");
    EXPECT_TRUE(header->mActivityView->isAnimating());
    EXPECT_TRUE(header->mArrowImage->isHidden());
    EXPECT_EQ(pull.contentInset(BounceEdge::Top), 60);

    pull.finishRefresh(BounceEdge::Top);
    EXPECT_EQ(header->status(), EBrowserViewBounceView::kPullToUpdate);
    EXPECT_FALSE(header->mActivityView->isAnimating());
    EXPECT_EQ(pull.contentInset(BounceEdge::Top), 0);

    // A hidden header keeps the page from being held.
    pull.hideBounceView(BounceEdge::Top);
    EXPECT_TRUE(header->isHidden());
    // The release is still reported to the page, but without a visible header no inset of 60 is
    // kept.
    scroll(-70);
    pull.dragEnded();
    EXPECT_EQ(sent.back(), event(BounceEdge::Top, kBounceEventReleased));
    EXPECT_EQ(pull.contentInset(BounceEdge::Top), 0);
    pull.showBounceView(BounceEdge::Top);
    // Hiding keeps the header, so showing it again returns the same object and the pointer taken
    // earlier stays good.
    EXPECT_EQ(pull.bounceView(BounceEdge::Top), header);
    EXPECT_FALSE(header->isHidden());
}

TEST_F(PullToRefreshTest, TheFooterLiesBelowTheContent) {
    // Reports the content height of 1000 first, since the footer is placed by it.
    scroll(0);
    pull.showBounceView(BounceEdge::Bottom);
    EBrowserViewBounceView* footer = pull.bounceView(BounceEdge::Bottom);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->contentFrame(), (Rect{0, 1000, 320, 480}));
    EXPECT_EQ(footer->arrowHalfTurns(), 0);
    // Shown again after the page grew, a hidden footer moves below the new content.
    pull.hideBounceView(BounceEdge::Bottom);
    pull.scrollChanged(ScrollMetrics{0, 1500, 400});
    pull.showBounceView(BounceEdge::Bottom);
    EXPECT_EQ(footer->contentFrame().y, 1500);
    // A shown footer stays below content that grows (a page loading more at its end).
    pull.scrollChanged(ScrollMetrics{1500, 1800, 400});
    // The footer starts at the new end of 1800, and with an offset of 1500 that is 1800 - 1500 =
    // 300 on screen.
    EXPECT_EQ(footer->contentFrame().y, 1800);
    EXPECT_EQ(footer->frame().y, 300) << "on screen it moves with the content";
}

// A page nobody watches sends nothing as it scrolls.
TEST_F(PullToRefreshTest, ScrollReportsAreOnExactlyWhileSomethingUsesThem) {
    // Enabled events, a visible bounce view or a running refresh each turn the reports on, and
    // they go off when none is left.
    EXPECT_FALSE(pull.reportsScrolling());
    pull.setEventsEnabled(BounceEdge::Bottom, true);
    EXPECT_TRUE(pull.reportsScrolling());
    pull.setEventsEnabled(BounceEdge::Bottom, false);
    EXPECT_FALSE(pull.reportsScrolling());

    pull.showBounceView(BounceEdge::Top);
    EXPECT_TRUE(pull.reportsScrolling());
    pull.hideBounceView(BounceEdge::Top);
    EXPECT_FALSE(pull.reportsScrolling());

    // A refresh keeps them on after its edge's events went off, until it ends.
    pull.setEventsEnabled(BounceEdge::Top, true);
    scroll(-70);
    pull.dragEnded();
    pull.setEventsEnabled(BounceEdge::Top, false);
    EXPECT_TRUE(pull.reportsScrolling());
    pull.finishRefresh(BounceEdge::Top);
    EXPECT_FALSE(pull.reportsScrolling());
}

}  // namespace
}  // namespace tessera
