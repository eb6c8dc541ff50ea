/*
 * Turns a page's transition number into an animation played on a parent view. The number is first
 * checked and converted to a WindowTransition, which is then mapped to the view layer's own kind.
 * A transition without a kind plays nothing, so None passes through the calls without any special
 * handling by callers. No state is kept between calls.
 */
#include "browser/BAnimition.h"

namespace tessera {

WindowTransition windowTransitionFromId(int animiId) {
    // The range check relies on PushFromLeft and FlipFromRight being the first and last values,
    // with no gaps between them. Numbers such as 0, -1 or 8 become None, so the cast below yields
    // only named values.
    if (animiId < static_cast<int>(WindowTransition::PushFromLeft) ||
        animiId > static_cast<int>(WindowTransition::FlipFromRight)) {
        return WindowTransition::None;
    }
    return static_cast<WindowTransition>(animiId);
}

// The switch has no default, which lets compilers warn when a new transition is left unhandled
// here.
std::optional<TransitionKind> BAnimition::transitionKind(WindowTransition transition) {
    switch (transition) {
        case WindowTransition::PushFromLeft:
            return TransitionKind::PushFromLeft;
        case WindowTransition::PushFromRight:
            return TransitionKind::PushFromRight;
        case WindowTransition::PushFromBottom:
            return TransitionKind::PushFromBottom;
        case WindowTransition::PushFromTop:
            return TransitionKind::PushFromTop;
        case WindowTransition::Fade:
            return TransitionKind::Fade;
        case WindowTransition::FlipFromLeft:
            return TransitionKind::FlipFromLeft;
        case WindowTransition::FlipFromRight:
            return TransitionKind::FlipFromRight;
        case WindowTransition::None:
            break;
    }
    return std::nullopt;
}

void BAnimition::SwapAnimationWithView(View& view, WindowTransition transition,
                                       double /*animiTime*/) {
    std::optional<TransitionKind> kind = transitionKind(transition);
    View* parent = view.superview();
    // A view that has not been added to a parent has nothing to play the transition on, so the
    // call does nothing.
    if (!kind || !parent) {
        return;
    }
    parent->playTransition(Transition{*kind, kDurationSeconds});
}

void BAnimition::SwapAnimationInParent(View& parent, WindowTransition transition) {
    if (std::optional<TransitionKind> kind = transitionKind(transition)) {
        parent.playTransition(Transition{*kind, kDurationSeconds});
    }
}

// Gives the transition that undoes another: 3, a push from the bottom, gives 4, a push from the
// top. Applying it twice returns the original value.
WindowTransition BAnimition::Reverse(WindowTransition transition) {
    switch (transition) {
        case WindowTransition::PushFromLeft:
            return WindowTransition::PushFromRight;
        case WindowTransition::PushFromRight:
            return WindowTransition::PushFromLeft;
        case WindowTransition::PushFromBottom:
            return WindowTransition::PushFromTop;
        case WindowTransition::PushFromTop:
            return WindowTransition::PushFromBottom;
        case WindowTransition::Fade:
            return WindowTransition::Fade;
        case WindowTransition::FlipFromLeft:
            return WindowTransition::FlipFromRight;
        case WindowTransition::FlipFromRight:
            return WindowTransition::FlipFromLeft;
        case WindowTransition::None:
            break;
    }
    return WindowTransition::None;
}

}  // namespace tessera
