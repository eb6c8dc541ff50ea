#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "view/View.h"
#include "platform/WebContent.h"

namespace tessera {

class EBrowserController;
class EBrowserView;
class EBrowserWindow;
class WWidget;

// Bits of EBrowserWindowContainer::mFlag.
enum EBrowserWindowContainerFlag : int {
    F_EBRW_WNDCONTAINER_FLAG_LOADED = 1,  // the widget's start page has been loaded
};

// The windows of one running widget. The topmost child is the active window; the root
// window "root" exists from the start and is never closed. The pages of all its windows
// share one web process.
class EBrowserWindowContainer : public View {
  public:
    // initWithFrame:BrwCtrler:Wgt:
    EBrowserWindowContainer(const Rect& frame, EBrowserController* brwCtrler,
                            std::shared_ptr<WWidget> wgt);
    ~EBrowserWindowContainer() override;

    // The topmost window, or nullptr.
    EBrowserWindow* aboveWindow() const;
    // The main view of the topmost window, or null; the page that hears the container's
    // state changes.
    EBrowserView* frontView() const;
    // Evaluates the statement in that page, if there is one.
    void evaluateInFrontView(const std::string& statement) const;
    // The window registered under the name, or nullptr.
    EBrowserWindow* brwWndForKey(const std::string& name) const;
    // Unregisters the window and hands it over (null for no such name). The root window
    // stays registered.
    std::unique_ptr<EBrowserWindow> removeFromWndDict(const std::string& name);

    // Makes a window owned by this container: registered under its name when the name
    // is not empty, otherwise only kept (it cannot be found again). It is not shown.
    EBrowserWindow* createWindow(const std::string& name, std::shared_ptr<WWidget> wgt);
    // Hands over a window this container owns, registered or not (null if not owned).
    // Links of other windows that point to it are cleared, so none dangles.
    std::unique_ptr<EBrowserWindow> takeWindow(EBrowserWindow* window);

    // Brings a window that is shown to the front, or shows it on top with the
    // container's bounds.
    void showWindowOnTop(EBrowserWindow& window);

    void notifyLoadPageStartOfBrwView(EBrowserView* view);
    void notifyLoadPageFinishOfBrwView(EBrowserView* view);
    void notifyLoadPageErrorOfBrwView(EBrowserView* view);

    // Lays out every window this container owns (after the screen turned).
    void layoutWindows();

    // Whether the widget's start page was asked for but has not brought the container
    // into the widget container yet (it does so by itself once loaded). A start page that
    // failed is asked for again. Starting such a widget again must not show it early: its
    // page would not be there to hear that it came to the front.
    bool resumePendingStart(const View& widgetContainer);

    // The web process group of this container's pages.
    const std::shared_ptr<WebContentGroup>& contentGroup() const { return mContentGroup; }

    // Declared first: destroyed after the windows whose pages belong to it.
    std::shared_ptr<WebContentGroup> mContentGroup;

    EBrowserController* meBrwCtrler = nullptr;
    EBrowserWindow* meRootBrwWnd = nullptr;
    std::map<std::string, std::unique_ptr<EBrowserWindow>> mBrwWndDict;
    // Windows opened without a name: owned here, found by nobody.
    std::vector<std::unique_ptr<EBrowserWindow>> mUnnamedWnds;
    std::shared_ptr<WWidget> mwWgt;
    EBrowserWindowContainer* meOpenerContainer = nullptr;
    std::optional<std::string> mOpenerForRet;
    std::optional<std::string> mOpenerInfo;
    int mStartAnimiId = 0;
    int mFlag = 0;
};

}  // namespace tessera
