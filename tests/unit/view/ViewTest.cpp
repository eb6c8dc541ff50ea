/*
 * Checks the tree of View objects: order of children, change of parent, sizes that follow the
 * parent, notices to the peer, and which children are covered. The views sit on the stack or in
 * the test's own pointers, so the tree only links them and each view has to unlink itself when it
 * goes. Lists of children run from back to front. The peer factory is shared by all views, so the
 * test that sets one also takes it away again.
 */
#include "view/View.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessera {
namespace {

// Returns a copy, so the list compared is a snapshot that later changes to the tree do not touch.
std::vector<View*> children(const View& view) {
    return view.subviews();
}

TEST(View, ChildrenKeepTheirOrderAndTheLastIsInFront) {
    View parent;
    View a, b, c;
    parent.addSubview(a);
    parent.addSubview(b);
    parent.addSubview(c);
    EXPECT_EQ(children(parent), (std::vector<View*>{&a, &b, &c}));
    EXPECT_EQ(a.superview(), &parent);

    parent.bringSubviewToFront(a);
    // Moving one child keeps the order of the others: a, b, c becomes b, c, a, and sending c to
    // the back then gives c, b, a.
    EXPECT_EQ(children(parent), (std::vector<View*>{&b, &c, &a}));
    parent.sendSubviewToBack(c);
    EXPECT_EQ(children(parent), (std::vector<View*>{&c, &b, &a}));
    parent.insertSubview(a, 1);
    EXPECT_EQ(children(parent), (std::vector<View*>{&c, &a, &b}));
    EXPECT_EQ(parent.indexOfSubview(b), 2u);

    // Adding a child again moves it to the front instead of adding it twice.
    parent.addSubview(c);
    EXPECT_EQ(children(parent), (std::vector<View*>{&a, &b, &c}));
}

TEST(View, AChildAddedElsewhereLeavesItsOldParent) {
    View first, second, child;
    first.addSubview(child);
    // Adding to a second parent is enough; no removal from the first is needed, and a view has one
    // parent at a time.
    second.addSubview(child);
    EXPECT_TRUE(first.subviews().empty());
    EXPECT_EQ(child.superview(), &second);
    EXPECT_TRUE(child.isDescendantOf(second));
    EXPECT_FALSE(child.isDescendantOf(first));

    View stranger;
    first.bringSubviewToFront(stranger);  // not a child: nothing happens
    EXPECT_TRUE(first.subviews().empty());
}

TEST(View, DestroyedViewsLeaveTheTree) {
    View parent;
    // On the heap so that the middle view can be destroyed while its parent and its child both
    // live on.
    auto child = std::make_unique<View>();
    View grandchild;
    parent.addSubview(*child);
    child->addSubview(grandchild);

    child.reset();

    // Both links are plain pointers and have to be cleared when the view goes: the parent would
    // otherwise list a dead view, and the grandchild would point to one.
    EXPECT_TRUE(parent.subviews().empty());
    EXPECT_EQ(grandchild.superview(), nullptr);
}

TEST(View, FlexibleChildrenFollowTheParentsSize) {
    View parent(Rect{0, 0, 320, 480});
    View both(Rect{0, 0, 320, 480});
    View widthOnly(Rect{0, 400, 320, 80});
    View fixed(Rect{10, 10, 100, 100});
    both.setFlexibleSize(true, true);
    widthOnly.setFlexibleSize(true, false);
    parent.addSubview(both);
    parent.addSubview(widthOnly);
    parent.addSubview(fixed);

    // The width grows by 160 and the height shrinks by 160. A flexible side takes on that
    // difference, so 320 by 480 becomes 480 by 320.
    parent.setFrame(Rect{0, 0, 480, 320});

    EXPECT_EQ(both.frame(), (Rect{0, 0, 480, 320}));
    // Only the size can be flexible here, not the position: the view stays at y 400 although the
    // parent is now just 320 high.
    EXPECT_EQ(widthOnly.frame(), (Rect{0, 400, 480, 80}));
    EXPECT_EQ(fixed.frame(), (Rect{10, 10, 100, 100}));
    EXPECT_EQ(parent.bounds(), (Rect{0, 0, 480, 320}));
}

TEST(View, TellsItsPeerWhatChanged) {
    struct CountingPeer : ViewPeer {
        int* children;
        int* transitions;
        void childrenChanged() override { ++*children; }
        void playTransition(const Transition&) override { ++*transitions; }
    };
    // Static, so that the lambda can use them without a capture, and so that they are still there
    // after the views and their peers have gone.
    static int childrenChanges = 0;
    static int transitionsPlayed = 0;
    View::setPeerFactory([](View&) -> std::unique_ptr<ViewPeer> {
        auto peer = std::make_unique<CountingPeer>();
        peer->children = &childrenChanges;
        peer->transitions = &transitionsPlayed;
        return peer;
    });
    {
        View parent, child;
        parent.addSubview(child);
        parent.bringSubviewToFront(child);
        parent.playTransition(Transition{TransitionKind::Fade, 0.2});
        child.removeFromSuperview();
    }
    // Must be undone, because views made by later tests would otherwise get counting peers as
    // well.
    View::setPeerFactory(nullptr);
    // Adding, bringing to the front and removing count once each, even though the only child was
    // already in front. All peers share the counter, so 3 also shows that the child's peer adds no
    // notice of its own.
    EXPECT_EQ(childrenChanges, 3);
    EXPECT_EQ(transitionsPlayed, 1);
}

TEST(View, HiddenAndBackground) {
    View view;
    EXPECT_FALSE(view.isHidden());
    EXPECT_EQ(view.backgroundColor(), Color::clear());
    view.setHidden(true);
    view.setBackgroundColor(Color{1, 0, 0, 1});
    EXPECT_TRUE(view.isHidden());
    EXPECT_EQ(view.backgroundColor(), (Color{1, 0, 0, 1}));
}

// Windows behind an opaque window that fills the whole area stop drawing; anything that
// lets them show through (a hidden, translucent, rounded or smaller window) keeps them.
TEST(View, OnlyAnOpaqueSiblingFillingTheAreaCoversThoseBehindIt) {
    const Color opaque{1, 1, 1, 1};
    struct Case {
        const char* what;
        Rect frame;
        Color color;
        bool hidden;
        double radius;
        bool covers;
    } cases[] = {
        {"opaque, full size", {0, 0, 320, 480}, opaque, false, 0, true},
        {"larger than the area", {-10, -10, 400, 500}, opaque, false, 0, true},
        {"translucent", {0, 0, 320, 480}, {1, 1, 1, 0.5}, false, 0, false},
        {"hidden", {0, 0, 320, 480}, opaque, true, 0, false},
        {"rounded", {0, 0, 320, 480}, opaque, false, 6, false},
        {"one point short", {0, 1, 320, 479}, opaque, false, 0, false},
    };
    // A rectangle covers when it reaches every edge of the area: {-10, -10, 400, 500} runs to 390
    // and 490, past 320 and 480. {0, 1, 320, 479} leaves the topmost row free, which is enough for
    // the views behind it to be seen.
    for (const Case& c : cases) {
        View parent(Rect{0, 0, 320, 480});
        View back(Rect{0, 0, 320, 480});
        View middle(Rect{0, 0, 320, 480});
        View front(c.frame);
        front.setBackgroundColor(c.color);
        front.setHidden(c.hidden);
        front.setCornerRadius(c.radius);
        parent.addSubview(back);
        parent.addSubview(middle);
        parent.addSubview(front);
        // One flag for each child, from back to front. The front view has nothing before it, so
        // its flag is false in every case. The middle view has no background and covers nothing,
        // so the flag of the back one depends on the front view alone.
        EXPECT_EQ(parent.coveredSubviews(parent.bounds().size()),
                  (std::vector<bool>{c.covers, c.covers, false}))
            << c.what;
    }
    // What covers is measured against the area the backend lays the view out in.
    View parent(Rect{0, 0, 320, 480});
    View back, front(Rect{0, 0, 320, 480});
    front.setBackgroundColor(opaque);
    parent.addSubview(back);
    parent.addSubview(front);
    // The front view matches its parent's bounds, but it spans just 320 of the 640 asked about, so
    // the back view stays uncovered.
    EXPECT_EQ(parent.coveredSubviews({640, 480}), (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace tessera
