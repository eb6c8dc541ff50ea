#include "plugins/window/EUExWindow.h"

namespace tessera {

EUExWindow::EUExWindow(EBrowserView& view) : EUExBase(view) {
    mType = 13;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"forward", kForward, 0},
        {"back", kBack, 0},
        {"alert", kAlert, 3},
        {"confirm", kConfirm, 3},
        {"prompt", kPrompt, 4},
        {"actionSheet", kActionSheet, 3},
        {"open", kOpen, 7},
        {"close", kClose, 1},
        {"openSlibing", kOpenSlibing, 6},
        {"closeSlibing", kCloseSlibing, 1},
        {"showSlibing", kShowSlibing, 1},
        {"evaluateScript", kEvaluateScript, 3},
        {"windowForward", kWindowForward, 1},
        {"windowBack", kWindowBack, 1},
        {"loadObfuscationData", kLoadObfuscationData, 1},
        // Without a duration the toast stays until it is closed.
        {"toast", kToast, 3},
        {"closeToast", kCloseToast, 0},
        {"getState", kGetState, 0},
        {"openPopover", kOpenPopover, 10},
        {"closePopover", kClosePopover, 1},
        {"setPopoverFrame", kSetPopoverFrame, 5},
        {"evaluatePopoverScript", kEvaluatePopoverScript, 3},
        {"setBounce", kSetBounce, 1},
        {"notifyBounceEvent", kNotifyBounceEvent, 2},
        {"showBounceView", kShowBounceView, 1},
        {"hiddenBounceView", kHiddenBounceView, 1},
        {"resetBounceView", kResetBounceView, 1},
        {"getUrlQuery", kGetUrlQuery, 0},
    });
}

void EUExWindow::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kForward:
            break;
        case kBack:
            break;
        case kAlert:
            break;
        case kConfirm:
            break;
        case kPrompt:
            break;
        case kActionSheet:
            break;
        case kOpen:
            break;
        case kClose:
            break;
        case kOpenSlibing:
            break;
        case kCloseSlibing:
            break;
        case kShowSlibing:
            break;
        case kEvaluateScript:
            break;
        case kWindowForward:
            break;
        case kWindowBack:
            break;
        case kLoadObfuscationData:
            break;
        case kToast:
            break;
        case kCloseToast:
            break;
        case kGetState:
            break;
        case kOpenPopover:
            break;
        case kClosePopover:
            break;
        case kSetPopoverFrame:
            break;
        case kEvaluatePopoverScript:
            break;
        case kSetBounce:
            break;
        case kNotifyBounceEvent:
            break;
        case kShowBounceView:
            break;
        case kHiddenBounceView:
            break;
        case kResetBounceView:
            break;
        case kGetUrlQuery:
            break;
    }
}

}  // namespace tessera
