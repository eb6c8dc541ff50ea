#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/View.h"
#include "platform/WebContent.h"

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
    F_EBRW_VIEW_FLAG_TOP_BOUNCE_LOADING = 0x10,
    F_EBRW_VIEW_FLAG_BOTTOM_BOUNCE_LOADING = 0x20,
    F_EBRW_VIEW_FLAG_TOP_BOUNCE_EVENTS = 0x40,
    F_EBRW_VIEW_FLAG_BOTTOM_BOUNCE_EVENTS = 0x80,
};

// One web view showing one page: the host of the bridge. It owns its navigation
// delegate and its plug-in registry, and it is the client of its page view: navigation
// requests and load events go through it to the delegate.
class EBrowserView : public View, private WebContentClient {
  public:
    // initWithFrame:BrwCtrler:Wgt:BrwWnd:UExObjName:Type:
    // content is the page view to host; when null, one is made by the installed
    // WebContentFactory (without a group).
    EBrowserView(const Rect& frame, EBrowserController* brwCtrler, std::shared_ptr<WWidget> wgt,
                 EBrowserWindow* brwWnd, std::string uexObjName, int type,
                 std::unique_ptr<WebContent> content);
    ~EBrowserView() override;

    void loadWithUrl(const std::string& url);
    void loadWithData(const std::string& html, const std::string& baseUrl);
    std::string curUrl() const;

    // Sends a statement to the page in order, without waiting for it.
    void evaluateScript(const std::string& statement);
    // Waits for the statement's result as text (empty when not a string or number).
    std::string stringByEvaluatingJavaScriptFromString(const std::string& statement);

    // Injects the bridge script into the page; nothing when the script is missing.
    void loadUEXScript();
    void notifyPageStart();
    void notifyPageFinish();
    void notifyPageError();

    // Stops loading and detaches the view from its page view: no navigation request or
    // load event reaches the delegate afterwards.
    void clean();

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
    int mTopBounceState = 0;
    int mBottomBounceState = 0;

  private:
    bool shouldStartLoad(const std::string& url, NavigationType type) override;
    void didStartLoad() override;
    void didFinishLoad() override;
    void didFailLoad(const std::string& description, const std::string& failingUrl) override;

    std::unique_ptr<WebContent> content_;
};

}  // namespace tessera
