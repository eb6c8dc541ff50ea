#pragma once

#include <optional>

#include "view/View.h"

namespace tessera {

// The transitions windows and widgets come to the front and go away with, chosen by
// pages through a small integer: 0 none, 1 to 4 push from the left, right, bottom and
// top, 5 fade, 6 and 7 flip from the left and right. Any other id plays nothing.
class BAnimition {
  public:
    BAnimition() = delete;

    // Every transition lasts this long, whatever time the caller passes.
    static constexpr double kDurationSeconds = 0.2;

    // Plays the transition of the id on the parent of the view, so that the whole
    // content of the parent changes with it. Callers reorder the parent's children
    // first; the transition animates from the old picture to the new one. animiTime
    // does not change the duration.
    static void SwapAnimationWithView(View& view, int animiId, double animiTime);
    // The same transition played on the parent itself, for a change that left no child
    // to name it by (a window that was removed).
    static void SwapAnimationInParent(View& parent, int animiId);

    // 1 and 2, 3 and 4, 6 and 7 reverse each other; 5 is its own reverse; every other
    // id reverses to 0.
    static int ReverseAnimiId(int animiId);

    // The transition an id stands for; no value for 0 and for ids outside 1 to 7.
    static std::optional<TransitionKind> transitionKindForId(int animiId);
};

}  // namespace tessera
