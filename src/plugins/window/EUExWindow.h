#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/EUExBase.h"
#include "browser/KeyboardNotifications.h"
#include "browser/WindowOptions.h"
#include "platform/Dialogs.h"
#include "platform/MainLoop.h"
#include "plugins/window/BToastView.h"
#include "plugins/window/BUIAlertView.h"
#include "plugins/window/WindowCodes.h"

namespace tessera {

class EBrowserView;

// The script object uexWindow: a page's control of the windows of its widget. Through it a page
// opens, closes and switches windows and moves through their history, runs script in other
// views, opens and shows its window's top and bottom sibling views and its named popovers,
// raises alerts, confirmations, prompts, action sheets and toasts, and steers the
// pull-to-refresh behaviour of its view. Arguments it cannot use are ignored silently.
//
// The parameter types read the page's arguments (a command without all of them runs
// nothing); the plug-in asks the calling view's window, its container or the view's
// pull-to-refresh to act; the windows manage themselves.
class EUExWindow : public EUExBase, private DeviceOrientationListener {
  public:
    explicit EUExWindow(EBrowserView& view);
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::MainLoop, Service::Dialogs};
    ~EUExWindow() override;

    // At every page start: a toast never outlives the page that showed it.
    void clean() override;

    // --- Windows -----------------------------------------------------------------------
    // Opens (or finds, relinks and reuses) the named window of the calling view's
    // container and loads the data into it: a page address (data type 0) or page text
    // (1). Width and height are not used: every window fills its container. Flags: 1 the
    // window is an OAuth window of the calling view, 2 an obfuscated widget's page is
    // deciphered, 4 the page is loaded even when the window already shows it. Another data
    // type loads nothing.
    void openWithWndName(const std::string& wndName, int dataType, const std::string& data,
                         WindowTransition transition, const std::string& width,
                         const std::string& height, OpenFlags flags);
    // Closes the calling view's window (never the root window); -1 plays the reverse of
    // the window's open transition, another id its transition.
    void closeWithAnimiId(int animiId);
    // Brings the window opened last from this one (forward) or the one this one was
    // opened from (back) to the front.
    void windowForward(WindowTransition transition);
    void windowBack(WindowTransition transition);
    // Back and forward within the calling view's window.
    void forward();
    void back();
    // Runs the script in the main (0), top (1) or bottom (2) view of the named window
    // (the current window for an empty name); nothing without a view or a script.
    void evaluateScriptWithWndName(const std::string& wndName,
                                   const Filled<WindowViewKind>& slibingType,
                                   const Filled<std::string>& script);
    // Loads a page of the widget into the calling view, deciphered for an obfuscated
    // widget.
    void loadObfuscationData(const std::string& url);
    // Calls back 0 when the calling view's window is in front of the widget in front,
    // else 1.
    void getState();
    // Calls back the query of the calling page's address, as written in it.
    void urlQuery();

    // --- Sibling views and popovers ------------------------------------------------------
    // Opens (or reopens) the window's top (1) or bottom (2) sibling view with a page
    // address (data type 0), page text (1) or an obfuscated widget's page file (2); an
    // empty data type opens nothing. An empty height lets the view take its page's height.
    // Width is not used: siblings span the window. Only a window's main view has siblings.
    void openSlibingWithType(SiblingSide side, const OrBlank<int>& dataType, const std::string& url,
                             const std::string& data, const std::string& width,
                             const OrBlank<int>& height);
    // Shows a sibling; with two siblings both come together, once the other's page has
    // loaded. The main page hears window.uexOnshow(n) for each.
    void showSlibingWithType(SiblingSide side);
    void closeSlibingWithType(SiblingSide side);
    // Opens the named popover over the window at the rectangle (an existing one keeps its
    // frame), loads its page and shows it once loaded; without a data type it only comes
    // to the front. The flags are not used.
    void openPopoverWithName(const std::string& name, const OrBlank<int>& dataType,
                             const std::string& url, const std::string& data, int x, int y,
                             int width, int height, int fontSize, const std::string& flag);
    void closePopoverWithName(const std::string& name);
    // Missing or empty coordinates keep the popover's.
    void setPopoverFrameWithName(const std::string& name, const Filled<int>& x,
                                 const Filled<int>& y, const Filled<int>& width,
                                 const Filled<int>& height);
    void evaluatePopoverScriptWithWndName(const std::string& wndName, const std::string& popName,
                                          const std::string& script);

    // --- Dialogs and toasts -----------------------------------------------------------------
    void alertWithTitle(const std::string& title, const std::string& message,
                        const std::string& buttonLabel);
    // Calls back uexWindow.cbConfirm with the tapped button's index.
    void confirmWithTitle(const std::string& title, const std::string& message,
                          const std::vector<std::string>& buttonLabels);
    // Calls back uexWindow.cbPrompt with {"num": index, "value": text}.
    void promptWithTitle(const std::string& title, const std::string& message,
                         const std::string& defaultValue,
                         const std::vector<std::string>& buttonLabels);
    // One to five labels; calls back uexWindow.cbActionSheet with the tapped label's
    // index, the cancel button's being the number of labels.
    void actionSheetWithTitle(const std::string& title, const std::string& cancel,
                              const std::vector<std::string>& buttonLabels);
    // Shows a toast of the type (BToastView) at the position (1 to 9, else the centre)
    // over the calling view's window; a duration of at least 1 ms closes it after that
    // time, without one it stays.
    void toastWithType(int type, int pos, const std::string& msg,
                       const std::optional<int>& duration);
    void closeToast();
    // The device turned: a shown toast moves to its place in the window's new shape when
    // the widget allows the orientation.
    void orientationChanged(int deviceOrientation);
    void deviceOrientationChanged(int deviceOrientation) override;

    // --- Pull-to-refresh -------------------------------------------------------------------
    // 1 lets the content bounce, 0 (or empty) stops it; other values change nothing.
    void setBounceWithValue(int value);
    // Only 0 stops the edge's events; any other value, an empty one included, starts them.
    void notifyBounceEventWithType(const OrBlank<BounceEdge>& edge, const OrBlank<int>& value);
    void showBounceViewWithType(const OrBlank<BounceEdge>& edge);
    // An empty edge is the top one.
    void hiddenBounceViewWithType(BounceEdge edge);
    void resetBounceViewWithType(BounceEdge edge);

    // The newest dialog's holder, the action sheet and the toast (tests read them).
    std::unique_ptr<BUIAlertView> mbAlertView;
    std::unique_ptr<DialogHandle> mActionSheet;
    std::unique_ptr<BToastView> mToastView;
    Timer mToastTimer;

  private:
    // Whether an obfuscated widget's file needs the data appended to it.
    enum class FileData { MayBeEmpty, Needed };
    // The page a sibling, popover or window is given by its source, address and data. An
    // obfuscated widget's file must be one the page may read; the method is named on the
    // console when it is not.
    PageContent pageContent(std::optional<PageSource> source, const std::string& url,
                            const std::string& data, FileData fileData,
                            std::string_view method) const;
    // Whether the page may have the file of the address deciphered (one console line
    // naming the method when not).
    bool mayDecipher(const std::string& address, std::string_view method) const;
    // The page address a page passes, resolved against the calling page and made a URL;
    // no value when it cannot be resolved (the calling view has no page yet).
    static std::optional<std::string> resolvedUrl(const std::string& base,
                                                  const std::string& address);
    // Shows an alert-like dialog; a new one replaces the holder of the one before.
    void showAlert(int kind, AlertRequest request, std::optional<std::string> placeholder);
    // A button of a dialog was tapped: answered by the newest dialog's kind.
    void alertAnswered(int buttonIndex, const std::string& text);

    // The calling page's view: its window, its container and its pull-to-refresh are
    // what the page steers.
    EBrowserView& view_;
    Registration orientationRegistration_;
    // Dialogs replaced by a newer one stay on screen until tapped.
    std::vector<std::unique_ptr<BUIAlertView>> mReplacedAlertViews;
};

}  // namespace tessera
