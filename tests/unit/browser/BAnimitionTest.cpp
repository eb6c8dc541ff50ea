#include "browser/BAnimition.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

TEST(BAnimition, ReverseIds) {
    const std::vector<std::pair<int, int>> cases = {
        {0, 0}, {1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 5}, {6, 7}, {7, 6}, {8, 0}, {9, 0}, {-1, 0},
    };
    for (const auto& [id, reverse] : cases) {
        EXPECT_EQ(BAnimition::ReverseAnimiId(id), reverse) << id;
    }
}

TEST(BAnimition, PlaysTheTransitionOfTheIdOnTheParentInAFixedTime) {
    const std::vector<std::pair<int, TransitionKind>> cases = {
        {1, TransitionKind::PushFromLeft},   {2, TransitionKind::PushFromRight},
        {3, TransitionKind::PushFromBottom}, {4, TransitionKind::PushFromTop},
        {5, TransitionKind::Fade},           {6, TransitionKind::FlipFromLeft},
        {7, TransitionKind::FlipFromRight},
    };
    for (const auto& [id, kind] : cases) {
        View container;
        View window;
        container.addSubview(window);
        BAnimition::SwapAnimationWithView(window, id, 3.0);
        ASSERT_TRUE(container.lastTransition().has_value()) << id;
        EXPECT_EQ(container.lastTransition()->kind, kind) << id;
        EXPECT_DOUBLE_EQ(container.lastTransition()->durationSeconds, 0.2) << id;
        EXPECT_FALSE(window.lastTransition().has_value()) << id;
    }
}

TEST(BAnimition, OtherIdsChangeThePictureWithoutATransition) {
    for (int id : {0, 8, 9, -1}) {
        View container;
        View window;
        container.addSubview(window);
        BAnimition::SwapAnimationWithView(window, id, 0.2);
        EXPECT_FALSE(container.lastTransition().has_value()) << id;
    }
    View orphan;
    BAnimition::SwapAnimationWithView(orphan, 1, 0.2);  // no parent: nothing to animate
    EXPECT_FALSE(orphan.lastTransition().has_value());
}

}  // namespace
}  // namespace tessera
