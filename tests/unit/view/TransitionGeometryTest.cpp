// Where the old and new pictures stand during each transition.
#include <gtest/gtest.h>

#include "view/TransitionGeometry.h"

namespace tessera {
namespace {

// Width and height differ, so a push that used the wrong one would give a visibly wrong offset.
constexpr Size kSize{320, 480};

TEST(TransitionGeometry, EaseInStartsSlowlyAndEndsAtOne) {
    EXPECT_DOUBLE_EQ(easeIn(0), 0);
    EXPECT_NEAR(easeIn(1), 1, 1e-9);
    EXPECT_LT(easeIn(0.25), 0.25);  // slower than linear at first
    EXPECT_LT(easeIn(0.5), 0.5);
    EXPECT_LT(easeIn(0.4), easeIn(0.6));
    // Speeding up: the second half covers more ground than the first.
    EXPECT_GT(easeIn(1) - easeIn(0.5), easeIn(0.5) - easeIn(0));
}

TEST(TransitionGeometry, PushesBringTheNewPictureInFromTheirEdge) {
    // Both pictures move by the same amount in the same direction. For PushFromLeft the new one
    // goes from -320 to 0 while the old one goes from 0 to 320, so the new one fills the space the
    // old one leaves.
    struct Case {
        TransitionKind kind;
        double newX, newY;  // at the start
        double oldX, oldY;  // at the end, just before it disappears
    };
    const Case cases[] = {
        {TransitionKind::PushFromLeft, -320, 0, 320, 0},
        {TransitionKind::PushFromRight, 320, 0, -320, 0},
        {TransitionKind::PushFromBottom, 0, 480, 0, -480},
        {TransitionKind::PushFromTop, 0, -480, 0, 480},
    };
    for (const Case& c : cases) {
        TransitionFrame start = transitionFrameAt(c.kind, 0, kSize);
        EXPECT_DOUBLE_EQ(start.newPicture.translateX, c.newX);
        EXPECT_DOUBLE_EQ(start.newPicture.translateY, c.newY);
        EXPECT_DOUBLE_EQ(start.oldPicture.translateX, 0);
        // At exactly 1 the old picture is no longer visible, so its final place is sampled just
        // before. A millionth of the way is about 0.0005 on a 480 path at even speed, and the
        // tolerance of 0.01 leaves room for easing.
        TransitionFrame almost = transitionFrameAt(c.kind, 0.999999, kSize);
        EXPECT_NEAR(almost.oldPicture.translateX, c.oldX, 0.01);
        EXPECT_NEAR(almost.oldPicture.translateY, c.oldY, 0.01);
    }
}

TEST(TransitionGeometry, FadeAndFlipHandOverHalfway) {
    EXPECT_DOUBLE_EQ(transitionFrameAt(TransitionKind::Fade, 0, kSize).oldPicture.opacity, 1);
    EXPECT_LT(transitionFrameAt(TransitionKind::Fade, 0.7, kSize).oldPicture.opacity, 1);

    // 0.2 and 0.95 lie well to either side of the hand-over, so the test does not depend on its
    // exact moment. In a flip just one picture is visible at each of these times.
    TransitionFrame early = transitionFrameAt(TransitionKind::FlipFromLeft, 0.2, kSize);
    EXPECT_TRUE(early.oldPicture.visible);
    EXPECT_FALSE(early.newPicture.visible);
    EXPECT_GT(early.oldPicture.rotateYDegrees, 0);
    TransitionFrame late = transitionFrameAt(TransitionKind::FlipFromRight, 0.95, kSize);
    EXPECT_FALSE(late.oldPicture.visible);
    EXPECT_TRUE(late.newPicture.visible);
    EXPECT_GT(late.newPicture.rotateYDegrees, 0);  // turning in from the other side
}

TEST(TransitionGeometry, EveryTransitionEndsWithTheNewPictureInPlace) {
    for (TransitionKind kind :
         {TransitionKind::None, TransitionKind::PushFromLeft, TransitionKind::PushFromRight,
          TransitionKind::PushFromBottom, TransitionKind::PushFromTop, TransitionKind::Fade,
          TransitionKind::FlipFromLeft, TransitionKind::FlipFromRight}) {
        // Includes None, so a caller can ask for the last frame without treating the absence of a
        // transition as a special case.
        TransitionFrame end = transitionFrameAt(kind, 1, kSize);
        EXPECT_FALSE(end.oldPicture.visible);
        EXPECT_TRUE(end.newPicture.visible);
        // Offset, opacity and angle must all be back at their neutral values; anything left over
        // would show as a jump once the plain picture is drawn.
        EXPECT_DOUBLE_EQ(end.newPicture.translateX, 0);
        EXPECT_DOUBLE_EQ(end.newPicture.translateY, 0);
        EXPECT_DOUBLE_EQ(end.newPicture.opacity, 1);
        EXPECT_DOUBLE_EQ(end.newPicture.rotateYDegrees, 0);
    }
}

}  // namespace
}  // namespace tessera
