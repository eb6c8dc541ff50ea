/*
 * Checks three things about window transitions: how numbers map to them, how each pairs with its
 * reverse, and what playing one does to a small view tree. The number tests walk tables, and the
 * reverse test converts both sides with windowTransitionFromId, so it leans on the mapping the
 * first test pins down. The playing tests put a window in a container, swap, and read the last
 * transition back from both views.
 */
#include "browser/BAnimition.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

TEST(BAnimition, PagesNameTransitionsByNumber) {
    // The last two rows lie just outside the range 0 to 7, on either side, and must fall back to
    // None.
    const std::vector<std::pair<int, WindowTransition>> cases = {
        {0, WindowTransition::None},          {1, WindowTransition::PushFromLeft},
        {2, WindowTransition::PushFromRight}, {3, WindowTransition::PushFromBottom},
        {4, WindowTransition::PushFromTop},   {5, WindowTransition::Fade},
        {6, WindowTransition::FlipFromLeft},  {7, WindowTransition::FlipFromRight},
        {8, WindowTransition::None},          {-1, WindowTransition::None},
    };
    for (const auto& [id, transition] : cases) {
        EXPECT_EQ(windowTransitionFromId(id), transition) << id;
    }
}

TEST(BAnimition, Reverses) {
    // Fade is its own reverse; 8 and -1 become None, which reverses to None, the same as 0.
    const std::vector<std::pair<int, int>> cases = {
        {0, 0}, {1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 5}, {6, 7}, {7, 6}, {8, 0}, {-1, 0},
    };
    for (const auto& [id, reverse] : cases) {
        EXPECT_EQ(BAnimition::Reverse(windowTransitionFromId(id)), windowTransitionFromId(reverse))
            << id;
    }
}

TEST(BAnimition, PlaysTheTransitionOnTheParentInAFixedTime) {
    const std::vector<std::pair<WindowTransition, TransitionKind>> cases = {
        {WindowTransition::PushFromLeft, TransitionKind::PushFromLeft},
        {WindowTransition::PushFromRight, TransitionKind::PushFromRight},
        {WindowTransition::PushFromBottom, TransitionKind::PushFromBottom},
        {WindowTransition::PushFromTop, TransitionKind::PushFromTop},
        {WindowTransition::Fade, TransitionKind::Fade},
        {WindowTransition::FlipFromLeft, TransitionKind::FlipFromLeft},
        {WindowTransition::FlipFromRight, TransitionKind::FlipFromRight},
    };
    for (const auto& [transition, kind] : cases) {
        const int id = static_cast<int>(transition);
        View container;
        View window;
        container.addSubview(window);
        // Passes 3.0 seconds while 0.2 is expected below: the caller's duration must not reach the
        // transition.
        BAnimition::SwapAnimationWithView(window, transition, 3.0);
        ASSERT_TRUE(container.lastTransition().has_value()) << id;
        EXPECT_EQ(container.lastTransition()->kind, kind) << id;
        EXPECT_DOUBLE_EQ(container.lastTransition()->durationSeconds, 0.2) << id;
        EXPECT_FALSE(window.lastTransition().has_value()) << id;
    }
}

TEST(BAnimition, NoneChangesThePictureWithoutATransition) {
    View container;
    View window;
    container.addSubview(window);
    BAnimition::SwapAnimationWithView(window, WindowTransition::None, 0.2);
    EXPECT_FALSE(container.lastTransition().has_value());
    View orphan;
    BAnimition::SwapAnimationWithView(orphan, WindowTransition::PushFromLeft,
                                      0.2);  // no parent: nothing to animate
    EXPECT_FALSE(orphan.lastTransition().has_value());
}

}  // namespace
}  // namespace tessera
