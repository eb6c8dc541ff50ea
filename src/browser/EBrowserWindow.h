#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "browser/BAnimition.h"
#include "browser/BrowserViewObserver.h"
#include "browser/EBrowserHistory.h"
#include "browser/WindowOptions.h"
#include "platform/WebContent.h"
#include "util/Lifetime.h"
#include "view/View.h"

namespace tessera {

class EBrowserController;
class EBrowserView;
class EBrowserWindowContainer;
class WWidget;

// A named window of a widget: one main view, optional top and bottom sibling views,
// named popover views over it, and (for obfuscated widgets) its own navigation history.
// Windows of one container are linked in the order they were opened; the container
// keeps those links (it opens and closes windows).
//
// The window manages its own views: it makes them, hears their load events (it
// observes each of them) and shows a sibling or popover whose page has loaded; when its
// main page has loaded it comes to the front of its widget, or brings its widget to the
// front.
class EBrowserWindow : public View, private BrowserViewObserver {
  public:
    // initWithFrame:BrwCtrler:Wgt:UExObjName:
    // container is the window container that owns the window: its views share the
    // container's web process.
    EBrowserWindow(const Rect& frame, EBrowserController* brwCtrler, std::shared_ptr<WWidget> wgt,
                   const std::string& uexObjName, EBrowserWindowContainer& container);
    ~EBrowserWindow() override;

    // Makes a browser view of this window whose page shares the container's web process
    // and whose load events this window hears. Sibling views and popovers are made with
    // it too.
    std::unique_ptr<EBrowserView> makeBrowserView(const Rect& frame, const std::string& name,
                                                  int type);

    // The owning window container (not necessarily the parent: a window opened without
    // a page is registered but not shown).
    EBrowserWindowContainer& brwWndContainer() const { return meBrwWndContainer; }
    // The window's name: the name of its main view.
    const std::string& name() const;
    // Whether the window is a child of its container (in front or behind another).
    bool isShown() const;
    // Whether it is the front window of the widget in front.
    bool isInFront() const;

    // The window this one was last opened from, and the one last opened from it. Both
    // are cleared when the window they name closes.
    EBrowserWindow* backWindow() const { return meBackWnd; }
    EBrowserWindow* frontWindow() const { return meFrontWnd; }
    // The transition the window was last opened with.
    WindowTransition openTransition() const { return mOpenAnimiId; }
    // The window told the address of every page this one loads, if any.
    const std::optional<std::string>& oauthWindowName() const { return mOAuthWndName; }

    // --- Moving between windows --------------------------------------------------------
    // Brings the window opened last from this one (forward) or the one this one was
    // opened from (back) to the front with the transition; the page `leaving` hears it
    // went to the background. Nothing when there is no such window or it is not shown.
    void windowForward(WindowTransition transition, EBrowserView& leaving);
    void windowBack(WindowTransition transition, EBrowserView& leaving);

    // --- The main page -----------------------------------------------------------------
    // Back and forward within the window: an obfuscated widget's windows use their own
    // history (their pages are loaded as text), every other window its page view's back
    // and forward list. Nothing when there is no step that way.
    void navigateBack();
    void navigateForward();

    // --- Sibling views -----------------------------------------------------------------
    // The sibling view at the edge, or null.
    EBrowserView* slibingView(SiblingSide side) const;
    // Opens the sibling view at the edge, or takes the one that is there, and loads the
    // page into it. It spans the window at that edge. A height is kept within 0 and the
    // window's height; without one the view takes its page's height once loaded
    // (starting at 1). A new view is not shown yet; one opened again keeps its place but
    // takes the new height.
    EBrowserView& openSlibing(SiblingSide side, std::optional<int> height,
                              const PageContent& page = PageContent::none());
    // Shows the sibling view. With both siblings open, the one asked for waits for the
    // other's page: then both show together, the other one first. The main page hears
    // window.uexOnshow(n) for each. A shown sibling is not shown again.
    void showSlibing(SiblingSide side);
    // The sibling view stops, leaves the window and goes once the current command has
    // returned.
    void closeSlibing(SiblingSide side);

    // --- Popovers -------------------------------------------------------------------------
    // The popover registered under the name, or nullptr.
    EBrowserView* popBrwViewForKey(const std::string& name) const;
    size_t popoverCount() const { return mPopoverBrwViewDict.size(); }
    // Opens the named popover over the window, or takes the one of that name as it is
    // (it keeps its frame). The frame must have a size and start inside the window
    // (edges included), else nothing opens and the answer is null. A new popover takes
    // the font size (0: none) and shows itself once its page has loaded. The page is
    // loaded into it; without a page a popover that is shown comes to the front.
    EBrowserView* openPopover(const std::string& name, const Rect& frame, int fontSize,
                              const PageContent& page = PageContent::none());
    // The popover stops, leaves the window and goes once the current command has
    // returned (a popover may close itself).
    void closePopover(const std::string& name);

    // --- History (nothing, and no, without a history) ---------------------------------
    const EBrowserHistoryEntry* curHisEntry() const;
    void addHisEntry(EBrowserHistoryEntry entry);
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();

    // Takes the parent's bounds, puts the top sibling at the top edge and the bottom
    // sibling at the bottom edge (each with its own height) and lets the main view fill
    // the window under them.
    void layoutSubviews();

    // Stops every page of the window (main view, siblings, popovers) and detaches it
    // from its page view: no command, navigation or load event of them reaches anything
    // any more. For a window that closes or a widget that finishes.
    void detachPages();

    EBrowserController* const meBrwCtrler;
    const std::shared_ptr<WWidget> mwWgt;

  private:
    friend class EBrowserWindowContainer;

    // What the window does once its container has found or made it and linked it for
    // uexWindow.open: it remembers the transition, reports to the opening view's
    // window when it is an OAuth window, and comes to the front or loads its page.
    // Answers whether a page is on its way to it.
    bool openFrom(EBrowserView& opener, const PageContent& content, WindowTransition transition,
                  OpenFlags flags);

    // BrowserViewObserver, for every view the window made.
    void browserViewDidFinishLoad(EBrowserView& view) override;
    void browserViewDidFailLoad(EBrowserView& view) override;
    void mainPageDidFinishLoad();
    void slibingPageDidFinishLoad(EBrowserView& sibling);
    void addSlibing(EBrowserView& sibling);

    // Loads a history entry into the main view: deciphered for marked entries.
    void loadHisEntry(const EBrowserHistoryEntry& entry);
    void sendOAuthInfo(const std::string& pageUrl, bool finished);
    // The view leaves this window and goes once the current command has returned.
    void retire(std::unique_ptr<EBrowserView> view);
    std::unique_ptr<EBrowserView>& slibingSlot(SiblingSide side);

    EBrowserWindowContainer& meBrwWndContainer;
    // Declared before the views: keeps the container's web process group alive as long
    // as any of this window's views exists, also when the window outlives its container
    // on the way out.
    std::shared_ptr<WebContentGroup> mContentGroup;
    // The window hears every view it made until it retires it. Before the views: the
    // main view is made (and observed) while the window is constructed.
    std::map<const EBrowserView*, Registration> mViewObservations;

  public:
    // The main view, made with the window; its name is the window's name.
    const std::unique_ptr<EBrowserView> meBrwView;
    // Only for obfuscated widgets; made with the window.
    const std::unique_ptr<EBrowserHistory> meBrwHistory;

  private:
    std::unique_ptr<EBrowserView> meBottomSlibingBrwView;
    std::unique_ptr<EBrowserView> meTopSlibingBrwView;
    std::map<std::string, std::unique_ptr<EBrowserView>> mPopoverBrwViewDict;
    EBrowserWindow* meBackWnd = nullptr;
    EBrowserWindow* meFrontWnd = nullptr;
    std::optional<std::string> mOAuthWndName;
    WindowTransition mOpenAnimiId = WindowTransition::None;
};

}  // namespace tessera
