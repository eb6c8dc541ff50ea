#pragma once

#include <string>

#include "bridge/EUExBase.h"

namespace tessera {

class EBrowserWindow;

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

    // --- Windows -----------------------------------------------------------------------
    // Opens (or finds, relinks and reuses) the named window of the calling view's
    // container and loads the data into it: a page address (data type 0) or page text
    // (1). Width and height are not used: every window fills its container. Flags: 1 the
    // window is an OAuth window of the calling view, 2 an obfuscated widget's page is
    // deciphered, 4 the page is loaded even when the window already shows it.
    void openWithWndName(const std::string& wndName, const std::string& dataType,
                         const std::string& data, const std::string& animiId,
                         const std::string& width, const std::string& height,
                         const std::string& flag);
    // Closes the calling view's window (never the root window); -1 plays the reverse of
    // the window's open transition.
    void closeWithAnimiId(const std::string& animiId);
    // Brings the window opened last from this one (forward) or the one this one was
    // opened from (back) to the front.
    void windowForward(const std::string& animiId);
    void windowBack(const std::string& animiId);
    // Back and forward within the calling view's window.
    void forward();
    void back();
    // Runs the script in the main (0), top (1) or bottom (2) view of the named window
    // (the current window for an empty name).
    void evaluateScriptWithWndName(const std::string& wndName, const std::string& slibingType,
                                   const std::string& script);
    // Loads a page of the widget into the calling view, deciphered for an obfuscated
    // widget.
    void loadObfuscationData(const std::string& url);
    // Calls back 0 when the calling view's window is in front of the widget in front,
    // else 1.
    void getState();
    // Calls back the query of the calling page's address, as written in it.
    void urlQuery();

  protected:
    void callMethod(int index, const Arguments& args) override;

  private:
    // Brings a shown window to the front of its container with the transition and the
    // state events: the calling page goes to the background, the window's page comes to
    // the front. A window that is not shown cannot come to the front: nothing happens.
    void bringWindowToFront(EBrowserWindow& window, int animiId);
};

}  // namespace tessera
