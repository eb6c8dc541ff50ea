#pragma once

#include <optional>

#include "view/View.h"

namespace tessera {

// The transitions windows and widgets come to the front and go away with. Pages name
// them by number (the values below); any other number plays nothing.
enum class WindowTransition : int {
    None = 0,
    PushFromLeft = 1,
    PushFromRight = 2,
    PushFromBottom = 3,
    PushFromTop = 4,
    Fade = 5,
    FlipFromLeft = 6,
    FlipFromRight = 7,
};

// The transition a page names by its number; numbers outside 1 to 7 are None.
WindowTransition windowTransitionFromId(int animiId);

class BAnimition {
  public:
    BAnimition() = delete;

    // Every transition lasts this long, whatever time the caller passes.
    static constexpr double kDurationSeconds = 0.2;

    // Plays the transition on the parent of the view, so that the whole content of the
    // parent changes with it. Callers reorder the parent's children first; the
    // transition animates from the old picture to the new one. animiTime does not
    // change the duration.
    static void SwapAnimationWithView(View& view, WindowTransition transition, double animiTime);
    // The same transition played on the parent itself, for a change that left no child
    // to name it by (a window that was removed).
    static void SwapAnimationInParent(View& parent, WindowTransition transition);

    // Pushes from opposite edges and the two flips reverse each other; a fade is its own
    // reverse; None stays None.
    static WindowTransition Reverse(WindowTransition transition);

    // What the transition looks like; no value for None.
    static std::optional<TransitionKind> transitionKind(WindowTransition transition);
};

}  // namespace tessera
