#include "browser/BAnimition.h"

namespace tessera {

std::optional<TransitionKind> BAnimition::transitionKindForId(int animiId) {
    switch (animiId) {
        case 1:
            return TransitionKind::PushFromLeft;
        case 2:
            return TransitionKind::PushFromRight;
        case 3:
            return TransitionKind::PushFromBottom;
        case 4:
            return TransitionKind::PushFromTop;
        case 5:
            return TransitionKind::Fade;
        case 6:
            return TransitionKind::FlipFromLeft;
        case 7:
            return TransitionKind::FlipFromRight;
        default:
            return std::nullopt;
    }
}

void BAnimition::SwapAnimationWithView(View& view, int animiId, double /*animiTime*/) {
    std::optional<TransitionKind> kind = transitionKindForId(animiId);
    View* parent = view.superview();
    if (!kind || !parent) {
        return;
    }
    parent->playTransition(Transition{*kind, kDurationSeconds});
}

void BAnimition::SwapAnimationInParent(View& parent, int animiId) {
    if (std::optional<TransitionKind> kind = transitionKindForId(animiId)) {
        parent.playTransition(Transition{*kind, kDurationSeconds});
    }
}

int BAnimition::ReverseAnimiId(int animiId) {
    switch (animiId) {
        case 1:
            return 2;
        case 2:
            return 1;
        case 3:
            return 4;
        case 4:
            return 3;
        case 5:
            return 5;
        case 6:
            return 7;
        case 7:
            return 6;
        default:
            return 0;
    }
}

}  // namespace tessera
