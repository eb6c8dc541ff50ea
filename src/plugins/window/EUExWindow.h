#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexWindow: a page's control of the windows of its widget. Through it a page
// opens, closes and switches windows and moves through their history, runs script in other
// views, opens and shows its window's top and bottom sibling views and its named popovers,
// raises alerts, confirmations, prompts, action sheets and toasts, and steers the
// pull-to-refresh behaviour of its view. Arguments it cannot use are ignored silently.
class EUExWindow : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kForward = 0,
        kBack = 1,
        kAlert = 2,
        kConfirm = 3,
        kPrompt = 4,
        kActionSheet = 5,
        kOpen = 6,
        kClose = 7,
        kOpenSlibing = 8,
        kCloseSlibing = 9,
        kShowSlibing = 10,
        kEvaluateScript = 11,
        kWindowForward = 12,
        kWindowBack = 13,
        kLoadObfuscationData = 14,
        kToast = 15,
        kCloseToast = 16,
        kGetState = 17,
        kOpenPopover = 18,
        kClosePopover = 19,
        kSetPopoverFrame = 20,
        kEvaluatePopoverScript = 21,
        kSetBounce = 22,
        kNotifyBounceEvent = 23,
        kShowBounceView = 24,
        kHiddenBounceView = 25,
        kResetBounceView = 26,
        kGetUrlQuery = 27,
    };

    explicit EUExWindow(EBrowserView& view);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
