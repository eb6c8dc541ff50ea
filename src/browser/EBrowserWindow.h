#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "browser/EBrowserHistory.h"
#include "view/View.h"
#include "platform/WebContent.h"

namespace tessera {

class EBrowserController;
class EBrowserView;
class EBrowserWindowContainer;
class WWidget;

// A named window of a widget: one main view, optional top and bottom sibling views,
// named popover views over it, and (for obfuscated widgets) its own navigation history.
// Windows of one container are linked in the order they were opened.
class EBrowserWindow : public View {
  public:
    // initWithFrame:BrwCtrler:Wgt:UExObjName:
    // container is the window container that owns the window (its views share the
    // container's web process); it may be null for a window that belongs to none.
    EBrowserWindow(const Rect& frame, EBrowserController* brwCtrler, std::shared_ptr<WWidget> wgt,
                   std::string uexObjName, EBrowserWindowContainer* container);
    ~EBrowserWindow() override;

    // Makes a browser view of this window whose page shares the container's web process.
    // Sibling views and popovers are made with it too.
    std::unique_ptr<EBrowserView> makeBrowserView(const Rect& frame, const std::string& name,
                                                  int type);

    // The popover registered under the name, or nullptr.
    EBrowserView* popBrwViewForKey(const std::string& name) const;
    // Unregisters the popover and hands it back (null when there is none).
    std::unique_ptr<EBrowserView> removeFromPopBrwViewDict(const std::string& name);

    // --- History (nothing, and no, without a history) ---------------------------------
    const EBrowserHistoryEntry* curHisEntry() const;
    void addHisEntry(EBrowserHistoryEntry entry);
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();

    // --- Notifications from the window container ---------------------------------------
    void notifyLoadPageStartOfBrwView(EBrowserView* view);
    void notifyLoadPageFinishOfBrwView(EBrowserView* view);
    void notifyLoadPageErrorOfBrwView(EBrowserView* view);

    // Takes the parent's bounds, puts the top sibling at the top edge and the bottom
    // sibling at the bottom edge (each with its own height) and lets the main view fill
    // the window under them.
    void layoutSubviews();

    // The owning window container (not necessarily the parent: a window opened without
    // a page is registered but not shown).
    EBrowserWindowContainer* brwWndContainer() const { return meBrwWndContainer; }
    // The window's name: the name of its main view.
    const std::string& name() const;

    EBrowserController* meBrwCtrler = nullptr;
    std::unique_ptr<EBrowserView> meBrwView;
    std::unique_ptr<EBrowserView> meTopSlibingBrwView;
    std::unique_ptr<EBrowserView> meBottomSlibingBrwView;
    std::map<std::string, std::unique_ptr<EBrowserView>> mPopoverBrwViewDict;
    EBrowserWindow* meBackWnd = nullptr;
    EBrowserWindow* meFrontWnd = nullptr;
    std::unique_ptr<EBrowserHistory> meBrwHistory;
    std::optional<std::string> mOAuthWndName;
    std::shared_ptr<WWidget> mwWgt;
    int mOpenAnimiId = 0;
    EBrowserWindowContainer* meBrwWndContainer = nullptr;

  private:
    // Loads a history entry into the main view: deciphered for marked entries.
    void loadHisEntry(const EBrowserHistoryEntry& entry);
    void sendOAuthInfo(const std::string& pageUrl, bool finished);

    // Keeps the container's web process group alive as long as any of this window's
    // views exists, also when the window outlives its container on the way out.
    std::shared_ptr<WebContentGroup> mContentGroup;
};

}  // namespace tessera
