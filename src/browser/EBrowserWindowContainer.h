#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/BAnimition.h"
#include "browser/WindowOptions.h"
#include "platform/WebContent.h"
#include "view/View.h"

namespace tessera {

class EBrowserController;
class EBrowserView;
class EBrowserWindow;
class WWidget;

// The windows of one running widget. The topmost child is the active window; the root
// window "root" exists from the start and is never closed. The pages of all its windows
// share one web process.
//
// The container opens and closes its windows and keeps the links between them (the
// window each one was opened from and the one last opened from it): a window that
// closes leaves no link to itself behind, its pages stop at once and it opens nothing
// more. It also holds what it knows of its widget's start: the page that started it, the
// result function and information that page gave, and the transition it comes to the
// front with.
class EBrowserWindowContainer : public View {
  private:
    // Declared first: destroyed after the windows whose pages belong to it.
    std::shared_ptr<WebContentGroup> mContentGroup;
    std::map<std::string, std::unique_ptr<EBrowserWindow>> mBrwWndDict;
    // Windows opened without a name: owned here, found by nobody.
    std::vector<std::unique_ptr<EBrowserWindow>> mUnnamedWnds;

  public:
    // initWithFrame:BrwCtrler:Wgt:
    EBrowserWindowContainer(const Rect& frame, EBrowserController* brwCtrler,
                            std::shared_ptr<WWidget> wgt);
    ~EBrowserWindowContainer() override;

    EBrowserController* const meBrwCtrler;
    const std::shared_ptr<WWidget> mwWgt;
    // The window "root", made with the container.
    EBrowserWindow* const meRootBrwWnd;

    // --- Windows -----------------------------------------------------------------------
    // The topmost window, or nullptr.
    EBrowserWindow* aboveWindow() const;
    // The main view of the topmost window, or null; the page that hears the container's
    // state changes.
    EBrowserView* frontView() const;
    // Evaluates the statement in that page, if there is one.
    void evaluateInFrontView(const std::string& statement) const;
    // The window registered under the name, or nullptr.
    EBrowserWindow* brwWndForKey(const std::string& name) const;
    // Whether the container holds the window (no longer once it has closed).
    bool owns(const EBrowserWindow& window) const;
    // The windows the container holds, named or not, the root window included.
    size_t windowCount() const { return mBrwWndDict.size() + mUnnamedWnds.size(); }

    // Opens a window from the opening view's window, as uexWindow.open does:
    // 1. The named window is found and moved in the chain of windows to follow the
    //    opening view's window; a new one is made (not shown) for a name nobody holds,
    //    and for no name at all (then nobody can find it again).
    // 2. It is the opening window's front window, and the opening window its back
    //    window.
    // 3. It takes the transition and flags and comes to the front or loads its page
    //    (EBrowserWindow::openFrom).
    // 4. A window without a name that is not shown and has no page on its way can never
    //    be shown (nothing can name it or load a page into it): it goes at once.
    // Nothing happens when the opening view's window is not held by this container (it
    // has closed: a command of its pages may still be on its way) or names itself.
    // Answers the window, while the container holds it.
    EBrowserWindow* openWindow(EBrowserView& opener, const std::string& name,
                               const PageContent& content, WindowTransition transition,
                               OpenFlags flags);
    // Closes the window (never the root window, nothing for a window it does not hold):
    // it leaves the chain of windows and its name, every other window forgets it, all
    // its pages (popovers included) stop and detach, and it leaves the container with the
    // transition; the page now in front hears that it came to the front. The window
    // itself is destroyed once the current command has returned.
    void closeWindow(EBrowserWindow& window, WindowTransition transition);
    // Brings a shown window to the front with the transition: the page `leaving` hears
    // that it went to the background, the window's page that it came to the front. A
    // window that is not shown cannot come to the front: nothing happens.
    void bringWindowToFront(EBrowserWindow& window, WindowTransition transition,
                            EBrowserView& leaving);
    // The window's main page has loaded: a window that is not in front comes to the
    // front (shown on top with the container's bounds when it was not shown) with its
    // open transition; the page that was in front goes to the background and the
    // window's page comes to the front.
    void bringForwardForLoadedPage(EBrowserWindow& window);

    // Lays out every window this container holds (after the screen turned).
    void layoutWindows();

    // --- The widget ------------------------------------------------------------------------
    // Loads the widget's start page into the root window (EBrowserView::loadWidget).
    void loadWidget();
    // Whether the widget's start page has been asked for.
    bool startPageLoaded() const { return mStartPageLoaded; }
    void setStartPageLoaded() { mStartPageLoaded = true; }
    // Whether the widget's start page was asked for but has not brought the container
    // into the widget container yet (it does so by itself once loaded). A start page that
    // failed is asked for again. Starting such a widget again must not show it early: its
    // page would not be there to hear that it came to the front.
    bool resumePendingStart(const View& widgetContainer);

    // The container of the page that started the widget (null for the main widget, and
    // once that container has finished).
    EBrowserWindowContainer* openerContainer() const { return meOpenerContainer; }
    // The opener's function that hears the widget's result, and the information the
    // opener gave.
    const std::optional<std::string>& openerForRet() const { return mOpenerForRet; }
    const std::optional<std::string>& openerInfo() const { return mOpenerInfo; }
    // The transition the widget comes to the front with.
    WindowTransition startTransition() const { return mStartAnimiId; }

    // The widget is started (again) from the opener with these details.
    void startFrom(EBrowserWindowContainer* opener, WindowTransition transition, std::string forRet,
                   std::string info);
    // The widget is opened by the opener; the other details stay.
    void openedBy(EBrowserWindowContainer* opener) { meOpenerContainer = opener; }
    // The details the main widget gives its space widget: a transition or function left
    // out keeps the one before; the information is replaced.
    void setSpaceDetails(std::optional<WindowTransition> transition,
                         std::optional<std::string> forRet, std::string info);
    // The container that started this widget has finished.
    void forgetOpener(const EBrowserWindowContainer& gone);

    // Stops every page of every window and detaches it from its page view: a finished
    // widget's pages reach nothing any more.
    void detachPages();

    // The web process group of this container's pages.
    const std::shared_ptr<WebContentGroup>& contentGroup() const { return mContentGroup; }

  private:
    EBrowserWindow* makeRootWindow(const Rect& frame);
    // Makes a window held by this container, registered under its name when the name is
    // not empty, otherwise only kept. It is not shown.
    EBrowserWindow* createWindow(const std::string& name, std::shared_ptr<WWidget> wgt);
    // Hands over a window this container holds, registered or not (null if not held, and
    // for the root window). Links of other windows that point to it are cleared, so none
    // dangles, and its own links too.
    std::unique_ptr<EBrowserWindow> takeWindow(EBrowserWindow& window);
    // Takes the window out of the chain of windows: its neighbours link to each other.
    static void unlink(EBrowserWindow& window);
    // Brings a window that is shown to the front, or shows it on top with the
    // container's bounds.
    void showWindowOnTop(EBrowserWindow& window);

    EBrowserWindowContainer* meOpenerContainer = nullptr;
    std::optional<std::string> mOpenerForRet;
    std::optional<std::string> mOpenerInfo;
    WindowTransition mStartAnimiId = WindowTransition::None;
    bool mStartPageLoaded = false;
};

}  // namespace tessera
