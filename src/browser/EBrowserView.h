#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bridge/PageChannel.h"
#include "browser/BrowserViewObserver.h"
#include "browser/KeyboardNotifications.h"
#include "browser/PullToRefresh.h"
#include "browser/StatementBatcher.h"
#include "browser/WindowOptions.h"
#include "platform/PageConsole.h"
#include "platform/WebContent.h"
#include "util/Lifetime.h"
#include "util/ListenerList.h"
#include "view/View.h"

namespace tessera {

class CBrowserWindow;
class EBrowserController;
class EBrowserWindow;
class EUExManager;
class WWidget;

enum EBrowserViewType {
    F_EBRW_VIEW_TYPE_MAIN = 0,
    F_EBRW_VIEW_TYPE_SLIBING_TOP = 1,
    F_EBRW_VIEW_TYPE_SLIBING_BOTTOM = 2,
    F_EBRW_VIEW_TYPE_POPOVER = 3,
};

// Bits of mFlag.
enum EBrowserViewFlag : int {
    F_EBRW_VIEW_FLAG_LOAD_FINISHED = 1,
    F_EBRW_VIEW_FLAG_HEIGHT_AUTO = 2,
    F_EBRW_VIEW_FLAG_KEYBOARD_MOVED = 4,
    F_EBRW_VIEW_FLAG_KEYBOARD_LOCK = 8,
};

// One web view showing one page: the host of the bridge. It owns its navigation
// delegate, its plug-in registry and its pull-to-refresh behaviour, and it is the client
// of its page view: navigation requests go to the delegate; load events are handled by
// the view itself (flags, plug-ins, bridge script, its own load statement) and then
// told to the observers registered with it. A bottom sibling view moves out of the
// keyboard's way when its page asks for it.
class EBrowserView : public View,
                     public PageChannel,
                     private WebContentClient,
                     private KeyboardListener {
  public:
    // initWithFrame:BrwCtrler:Wgt:BrwWnd:UExObjName:Type:
    // content is the page view to host; when null, one is made by the installed
    // WebContentFactory (without a group).
    EBrowserView(const Rect& frame, EBrowserController* brwCtrler, std::shared_ptr<WWidget> wgt,
                 EBrowserWindow* brwWnd, std::string uexObjName, int type,
                 std::unique_ptr<WebContent> content);
    ~EBrowserView() override;

    void loadWithUrl(const std::string& url);
    // Loads the page again from its files, bypassing the engine's cache.
    void reloadFromOrigin() { content_->reloadFromOrigin(); }
    void loadWithData(const std::string& html, const std::string& baseUrl);
    // A page of the widget: deciphered and loaded as text with its own address as base,
    // or loaded by its address. A page that cannot be deciphered is not loaded: the
    // answer says whether a load was asked for.
    bool loadPage(const std::string& url, bool decipher);
    // Loads a page given by a page: an address, page text with its base, or an obfuscated
    // widget's file deciphered, with the appended text, and its own address as base.
    // Nothing for no page or one that cannot be read. Answers whether a load was asked
    // for (a file that cannot be deciphered is not loaded).
    bool loadContent(const PageContent& content);
    std::string curUrl() const;

    // Sends a statement to the page in order, without waiting for it.
    void evaluateScript(const std::string& statement);
    // Waits for the statement's result as text (empty when not a string or number).
    std::string stringByEvaluatingJavaScriptFromString(const std::string& statement);

    // Injects the bridge script into the page; nothing (and false) when the script is
    // missing.
    bool loadUEXScript();
    // The page view's load events: the view's own part, then its observers, in the
    // order they registered. The plug-ins release what the old page opened when the new
    // page replaces it (notifyPageCommit), not when its load starts: until then the old
    // page is still shown, and its last commands (from pagehide too) run against it.
    void notifyPageStart();
    void notifyPageCommit();
    void notifyPageFinish();
    void notifyPageError();
    // Observers are told of every later load event until their registration goes; each
    // is listed once. addObserver and removeObserver are the unscoped form.
    [[nodiscard]] Registration observe(BrowserViewObserver& observer) {
        return mObservers.add(&observer);
    }
    void addObserver(BrowserViewObserver& observer) { mObservers.insert(&observer); }
    void removeObserver(BrowserViewObserver& observer) { mObservers.remove(&observer); }
    // Whether the last load ended in an error (until the next load starts).
    bool lastLoadFailed() const { return mLastLoadFailed; }

    // Stops loading and detaches the view from its page view: no navigation request or
    // load event reaches the delegate afterwards.
    void clean();

    // Loads the start page of the view's widget into the root window of that widget's
    // window container, and registers and reports the widget's start. Nothing when the
    // view has no widget or the widget has no window container.
    void loadWidget();

    // Keyboard handling, for bottom sibling views: subscribes to (or leaves) the
    // keyboard notifications.
    void registerKeyboardListener(bool listen);
    // The keyboard appeared: when the page has set uexWindow.didShowKeyboard to 1, the
    // view moves up by the keyboard's height (its width in landscape, as the frame is
    // reported in portrait coordinates).
    void didShowKeyboard(const Rect& frameBegin) override;
    // The keyboard is about to go: a view that moved up moves back down.
    void didHideKeyboard(const Rect& frameBegin) override;

    // Pages of OAuth windows are scaled to fit the view's width; the page view does
    // the scaling. (Multiple touches need nothing: the page view takes them anyway.)
    void setScalesPageToFit(bool scales);
    bool scalesPageToFit() const { return mScalesPageToFit; }

    // The pull-to-refresh behaviour of both edges: the page view's scroll reports drive
    // it, the page steers it through uexWindow.
    PullToRefresh& pullToRefresh() { return mPullToRefresh; }
    const PullToRefresh& pullToRefresh() const { return mPullToRefresh; }

    WebContent& content() { return *content_; }

    EBrowserController* meBrwCtrler = nullptr;
    std::unique_ptr<EUExManager> meUExManager;
    std::unique_ptr<CBrowserWindow> mcBrwWnd;
    EBrowserWindow* meBrwWnd = nullptr;
    std::shared_ptr<WWidget> mwWgt;
    std::string muexObjName;
    std::unordered_map<std::string, int> mPageInfoDict;
    int mType = F_EBRW_VIEW_TYPE_MAIN;
    int mFlag = 0;

  private:
    // How far the view moved up for the keyboard; it moves back by the same amount.
    double mKeyboardShift = 0;
    Registration mKeyboardRegistration;
    bool mScalesPageToFit = false;
    bool mLastLoadFailed = false;
    ListenerList<BrowserViewObserver> mObservers;

    bool shouldStartLoad(const std::string& url, NavigationType type) override;
    void didStartLoad() override;
    void didCommitLoad() override;
    void didFinishLoad() override;
    void didReceiveCommandMessage(const std::string& pageToken, const std::string& url) override;
    void didReceiveCommandMessages(const std::string& pageToken,
                                   const std::vector<std::string>& urls) override;
    void didFailLoad(const std::string& description, const std::string& failingUrl) override;
    void didScroll(const ScrollMetrics& metrics) override;
    void didEndDragging() override;
    void didReceiveBridgeMessage(PostedValue message) override;
    void runCommandMessage(const std::string& pageToken, const std::string& url);
    void setContentPageToken(const std::string& token);
    // Runs one event of the page view, then sends the statements it collected (unless
    // the event destroyed the view).
    template <typename Event>
    void handleEvent(Event&& event);
    void didLogConsoleMessage(const ConsoleMessage& message) override {
        writePageConsole(muexObjName, message);
    }

    // --- Coming back when the web process dies (EBrowserViewRecovery.cpp) ----------------
    // The page is loaded again as it was loaded: an address by its address, a text with
    // its base; a page that keeps dying is left after a few tries in a short time.
    void webProcessDidTerminate(WebProcessEnd reason) override;
    // What a page came from: an address, or a text loaded with a base address.
    struct PageSource {
        bool text = false;
        std::string page;  // the address, or the text
        std::string baseUrl;
    };
    // The load asked for last that has not committed yet, and what the page shown came
    // from (set when it commits).
    std::optional<PageSource> mRequestedPage;
    std::optional<PageSource> mShownPage;
    void notePageShown();
    // When the page was loaded again after its process died, oldest first, within the
    // span that counts.
    std::deque<std::chrono::steady_clock::time_point> mRecoveries;

    std::unique_ptr<WebContent> content_;
    // Collects the statements for a page view that wants them in batches (none for one
    // that takes each at once).
    std::unique_ptr<StatementBatcher> batcher_;
    // After the page view it works on.
    PullToRefresh mPullToRefresh;

    // --- The bridge's page channel (bridge/PageChannel.h) --------------------------------
    // evaluateScript, stringByEvaluatingJavaScriptFromString, curUrl and the notifyPage
    // functions above are part of it as well.
  public:
    std::shared_ptr<WWidget> pageWidget() const override { return mwWgt; }
    EUExManager* pluginRegistry() const override { return meUExManager.get(); }
    bool pageMayUseBridge() const override;

  private:
    // The history of obfuscated widgets: a main view records each page it is asked to
    // load, once its delegate has let the navigation proceed, in its window's history, so
    // that pages loaded from decrypted text can be revisited.
    void recordNavigationInHistory(const std::string& url);
    // The page load the bridge serves: the address of the page shown (set when it
    // commits) and the token its bridge script was given (empty while it has none).
    // Messages carry the token, so a command of a page that has gone, or of a frame that
    // never got the bridge, is told apart from the page's own.
    std::string mCommittedUrl;
    std::string mPageToken;
    // Whether the file page shown may use the bridge, judged once for its address.
    struct FilePageAccess {
        std::string url;
        const WWidget* widget = nullptr;
        bool allowed = false;
    };
    mutable std::optional<FilePageAccess> mFilePageAccess;
    // Gives the next page that starts the bridge at its document start, with a fresh
    // token (kept in mNextPageToken); false when the page view cannot or there is no
    // bridge script. Then pages get the bridge once they have loaded.
    bool installDocumentStartBridge();
    bool mDocumentStartBridge = false;
    std::string mNextPageToken;
    // Tells a navigation decision that a command run by the delegate destroyed the view.
    Lifetime lifetime_;
    // --- End of the page channel ----------------------------------------------------------
};

}  // namespace tessera
