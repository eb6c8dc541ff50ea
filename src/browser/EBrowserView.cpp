#include "browser/EBrowserView.h"

#include <stdexcept>

#include "bridge/BridgeScript.h"
#include "bridge/BridgeTrace.h"
#include "bridge/CBrowserWindow.h"
#include "bridge/EUExManager.h"
#include "browser/BouncePullState.h"
#include "browser/EBrowser.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserViewBounceView.h"
#include "browser/EBrowserWidgetContainer.h"
#include "browser/EBrowserWindow.h"
#include "browser/EBrowserWindowContainer.h"
#include "platform/Platform.h"
#include "util/BUtility.h"
#include "util/Format.h"
#include "widget/FileEncrypt.h"
#include "widget/WWidget.h"
#include "widget/WWidgetMgr.h"

namespace tessera {

namespace {

std::unique_ptr<WebContent> contentOrDefault(std::unique_ptr<WebContent> content) {
    if (content) {
        return content;
    }
    if (WebContentFactory* factory = platform().webContents) {
        content = factory->create(nullptr);
    }
    if (!content) {
        throw std::logic_error("EBrowserView needs a page view: none given and no factory");
    }
    return content;
}

}  // namespace

EBrowserView::EBrowserView(const Rect& frame, EBrowserController* brwCtrler,
                           std::shared_ptr<WWidget> wgt, EBrowserWindow* brwWnd,
                           std::string uexObjName, int type, std::unique_ptr<WebContent> content)
    : View(frame),
      meBrwCtrler(brwCtrler),
      mwWgt(std::move(wgt)),
      muexObjName(std::move(uexObjName)),
      mType(type),
      content_(contentOrDefault(std::move(content))) {
    // The delegate first, then the registry with its plug-ins, then the window.
    mcBrwWnd = std::make_unique<CBrowserWindow>(this);
    meUExManager = std::make_unique<EUExManager>(*this);
    meBrwWnd = brwWnd;
    content_->setClient(this);
    if (mType == F_EBRW_VIEW_TYPE_SLIBING_BOTTOM) {
        registerKeyboardListener(true);
    }
    // The page view is there: the backend may show it.
    setViewContent(PageContent{content_.get()});
}

EBrowserView::~EBrowserView() {
    registerKeyboardListener(false);
    // The page view must not call into a view that is being taken apart: detach first,
    // then release the plug-ins (which may still send statements to the page) and the
    // delegate; the page view itself goes last.
    content_->setClient(nullptr);
    meUExManager.reset();
    mcBrwWnd.reset();
}

void EBrowserView::loadWithUrl(const std::string& url) {
    content_->loadUrl(url);
}

void EBrowserView::loadWithData(const std::string& html, const std::string& baseUrl) {
    content_->loadHtml(html, baseUrl);
}

void EBrowserView::loadPage(const std::string& url, bool decipher) {
    if (!decipher) {
        loadWithUrl(url);
    } else if (std::optional<std::string> page = FileEncrypt::decryptWithPath(url, std::nullopt)) {
        loadWithData(*page, url);
    }
}

std::string EBrowserView::curUrl() const {
    return content_->currentUrl();
}

void EBrowserView::evaluateScript(const std::string& statement) {
    if (BridgeTrace* trace = activeBridgeTrace()) {
        trace->statementEvaluated(muexObjName, statement);
    }
    content_->evaluate(statement);
}

std::string EBrowserView::stringByEvaluatingJavaScriptFromString(const std::string& statement) {
    if (BridgeTrace* trace = activeBridgeTrace()) {
        trace->statementEvaluated(muexObjName, statement);
    }
    return content_->evaluateForResult(statement);
}

void EBrowserView::loadUEXScript() {
    std::optional<std::string> script = loadBridgeScript();
    if (!script || script->empty()) {
        return;
    }
    evaluateScript(*script);
}

// 1. The page is no longer loaded.
// 2. The plug-ins release what the old page opened.
// 3. The browser hears of the start (it passes it on for main views only).
void EBrowserView::notifyPageStart() {
    mFlag &= ~F_EBRW_VIEW_FLAG_LOAD_FINISHED;
    mLastLoadFailed = false;
    if (meUExManager) {
        meUExManager->notifyDocChange();
    }
    if (meBrwCtrler && meBrwCtrler->meBrw) {
        meBrwCtrler->meBrw->notifyLoadPageStartOfBrwView(this);
    }
}

// 1. The page is loaded.
// 2. It gets the bridge, and then
// 3. the load event of its kind of view: a main view tells its own page; a sibling view
//    first takes its content's height when it has none of its own, then tells the page
//    of its window's main view (which is the page that opened it); a popover shows
//    itself on top of its window and applies its font size.
// 4. The browser hears of the finish (it passes it on for main views only).
void EBrowserView::notifyPageFinish() {
    mFlag |= F_EBRW_VIEW_FLAG_LOAD_FINISHED;
    loadUEXScript();
    switch (mType) {
        case F_EBRW_VIEW_TYPE_MAIN:
            evaluateScript("window.uexOnload(0)");
            break;
        case F_EBRW_VIEW_TYPE_SLIBING_TOP:
        case F_EBRW_VIEW_TYPE_SLIBING_BOTTOM:
            if (mFlag & F_EBRW_VIEW_FLAG_HEIGHT_AUTO) {
                setFrame(Rect{0, 0, frame().width, content_->scrollMetrics().contentHeight});
                // A bottom sibling that took its height goes back to the bottom edge.
                if (meBrwWnd) {
                    meBrwWnd->layoutSubviews();
                }
            }
            if (meBrwWnd && meBrwWnd->meBrwView) {
                meBrwWnd->meBrwView->evaluateScript(mType == F_EBRW_VIEW_TYPE_SLIBING_TOP
                                                        ? "window.uexOnload(1)"
                                                        : "window.uexOnload(2)");
            }
            break;
        case F_EBRW_VIEW_TYPE_POPOVER:
            if (meBrwWnd && superview() != meBrwWnd) {
                meBrwWnd->addSubview(*this);
            }
            if (auto it = mPageInfoDict.find("pFontSize"); it != mPageInfoDict.end()) {
                // The size is a CSS length text: without quotes the statement would not
                // even parse.
                evaluateScript(format("document.body.style.fontSize='%dpx';", it->second));
            }
            break;
        default:
            break;
    }
    if (meBrwCtrler && meBrwCtrler->meBrw) {
        meBrwCtrler->meBrw->notifyLoadPageFinishOfBrwView(this);
    }
}

// Errors are not shown by the view; they travel up to the browser, for every view type.
void EBrowserView::notifyPageError() {
    mLastLoadFailed = true;
    if (meBrwCtrler && meBrwCtrler->meBrw) {
        meBrwCtrler->meBrw->notifyLoadPageErrorOfBrwView(this);
    }
}

// 1. Find the window container of the view's widget.
// 2. Make a URL of the widget's start page.
// 3. An obfuscated widget's page is deciphered, entered in the root window's history as
//    a page to decipher again, and loaded as text with its own URL as base; any other
//    page is loaded by its URL. Either goes into the root window's main view.
// 4. The container's start page has been loaded.
// 5. The platform server hears of the widget (registered the first time) and its start.
void EBrowserView::loadWidget() {
    if (!mwWgt || !meBrwCtrler) {
        return;
    }
    EBrowserWidgetContainer* widgets = meBrwCtrler->widgetContainer();
    EBrowserWindowContainer* container =
        widgets ? widgets->brwWndContainerForKey(mwWgt->appId.value_or("")) : nullptr;
    if (!container || !container->meRootBrwWnd || !container->meRootBrwWnd->meBrwView) {
        return;
    }
    EBrowserWindow* rootWindow = container->meRootBrwWnd;
    EBrowserView* target = rootWindow->meBrwView.get();
    if (mwWgt->indexUrl && !mwWgt->indexUrl->empty()) {
        std::string url = BUtility::stringToUrl(*mwWgt->indexUrl);
        const bool decipher = mwWgt->obfuscation == 1;
        if (decipher) {
            rootWindow->addHisEntry(EBrowserHistoryEntry(url, true));
        }
        target->loadPage(url, decipher);
    }
    container->mFlag |= F_EBRW_WNDCONTAINER_FLAG_LOADED;
    if (WWidgetMgr* manager = meBrwCtrler->mwWgtMgr) {
        // The record is shared: keep it alive across the manager's calls.
        std::shared_ptr<WWidget> widget = mwWgt;
        if (!widget->widgetId) {
            manager->wgtRegist(*widget);
        }
        manager->wgtReport(widget->widgetId);
    }
}

void EBrowserView::registerKeyboardListener(bool listen) {
    if (listen == mKeyboardListening) {
        return;
    }
    mKeyboardListening = listen;
    if (listen) {
        KeyboardNotifications::shared().addListener(this);
    } else {
        KeyboardNotifications::shared().removeListener(this);
    }
}

void EBrowserView::didShowKeyboard(const Rect& frameBegin) {
    if (mType != F_EBRW_VIEW_TYPE_SLIBING_BOTTOM) {
        return;
    }
    if (intValue(stringByEvaluatingJavaScriptFromString("uexWindow.didShowKeyboard")) != 1) {
        return;
    }
    int orientation = 1;
    if (meBrwCtrler) {
        orientation = BUtility::isValidateOrientation(meBrwCtrler->deviceOrientation())
                          ? meBrwCtrler->deviceOrientation()
                          : meBrwCtrler->interfaceOrientation();
    }
    double shift = (orientation == 3 || orientation == 4) ? frameBegin.width : frameBegin.height;
    Rect moved = frame();
    // A keyboard that changes its size while shown moves the view from where it started.
    if (mFlag & F_EBRW_VIEW_FLAG_KEYBOARD_MOVED) {
        moved.y += mKeyboardShift;
    }
    moved.y -= shift;
    mKeyboardShift = shift;
    setFrame(moved);
    mFlag |= F_EBRW_VIEW_FLAG_KEYBOARD_MOVED | F_EBRW_VIEW_FLAG_KEYBOARD_LOCK;
}

void EBrowserView::didHideKeyboard(const Rect& /*frameBegin*/) {
    if (!(mFlag & F_EBRW_VIEW_FLAG_KEYBOARD_MOVED)) {
        return;
    }
    evaluateScript("uexWindow.didShowKeyboard=0");
    Rect moved = frame();
    moved.y += mKeyboardShift;
    mKeyboardShift = 0;
    setFrame(moved);
    mFlag &= ~(F_EBRW_VIEW_FLAG_KEYBOARD_MOVED | F_EBRW_VIEW_FLAG_KEYBOARD_LOCK);
}

void EBrowserView::clean() {
    content_->stopLoading();
    content_->setClient(nullptr);
}

// --- Pull-to-refresh ---------------------------------------------------------------------

namespace {

EBrowserViewBounceView* visibleOrNull(const std::unique_ptr<EBrowserViewBounceView>& view) {
    return view && !view->isHidden() ? view.get() : nullptr;
}

}  // namespace

// 1. The top edge, when its events are on and it is not refreshing: its view shows the
//    stage of the drag and the page hears each change of stage.
// 2. The bottom edge likewise.
// 3-4. An edge that is refreshing keeps its page held away from it.
void EBrowserView::scrollChanged(double offsetY, double contentHeight, double viewportHeight) {
    mScrollMetrics = ScrollMetrics{offsetY, contentHeight, viewportHeight};
    placeBounceViews();
    if ((mFlag & F_EBRW_VIEW_FLAG_TOP_BOUNCE_EVENTS) &&
        !(mFlag & F_EBRW_VIEW_FLAG_TOP_BOUNCE_LOADING)) {
        reportPull(static_cast<int>(BounceEdge::Top), mTopBounceState);
    }
    if ((mFlag & F_EBRW_VIEW_FLAG_BOTTOM_BOUNCE_EVENTS) &&
        !(mFlag & F_EBRW_VIEW_FLAG_BOTTOM_BOUNCE_LOADING)) {
        reportPull(static_cast<int>(BounceEdge::Bottom), mBottomBounceState);
    }
    if (mFlag & F_EBRW_VIEW_FLAG_TOP_BOUNCE_LOADING) {
        bounceViewStartLoadWithType(static_cast<int>(BounceEdge::Top));
        // A hidden header has nothing to show in the space, so the page is not held.
        bool hiddenHeader = mTopBounceView && mTopBounceView->isHidden();
        if (mScrollMetrics.offsetY < 0 && !hiddenHeader) {
            setContentInset(kBounceLoadingHold, mContentInsetBottom, 0);
        }
    }
    if (mFlag & F_EBRW_VIEW_FLAG_BOTTOM_BOUNCE_LOADING) {
        bounceViewStartLoadWithType(static_cast<int>(BounceEdge::Bottom));
        if (mScrollMetrics.offsetY > 0) {
            setContentInset(mContentInsetTop, kBounceLoadingHold, 0);
        }
    }
}

void EBrowserView::reportPull(int edgeIndex, int& state) {
    const BounceEdge edge = static_cast<BounceEdge>(edgeIndex);
    const PullStage stage = pullStageAt(edge, mScrollMetrics);
    if (stage == PullStage::None) {
        return;
    }
    if (EBrowserViewBounceView* view =
            visibleOrNull(edge == BounceEdge::Top ? mTopBounceView : mBottomBounceView)) {
        view->setStatus(stage == PullStage::Pulling ? EBrowserViewBounceView::kPullToUpdate
                                                    : EBrowserViewBounceView::kReleaseToUpdate);
    }
    if (std::optional<BounceEvent> event = advancePullState(state, stage)) {
        evaluateScript(bounceEventStatement(edge, *event));
    }
}

// Letting go past an edge's threshold starts its refresh: the page hears it and the
// content is held at once (the scroll position the engine reports next may not change).
void EBrowserView::dragEnded() {
    if ((mFlag & F_EBRW_VIEW_FLAG_TOP_BOUNCE_EVENTS) &&
        !(mFlag & F_EBRW_VIEW_FLAG_TOP_BOUNCE_LOADING) &&
        releasedPastThreshold(BounceEdge::Top, mScrollMetrics)) {
        mFlag |= F_EBRW_VIEW_FLAG_TOP_BOUNCE_LOADING;
        mTopBounceState = kBounceStateReleased;
        evaluateScript(bounceEventStatement(BounceEdge::Top, kBounceEventReleased));
    }
    if ((mFlag & F_EBRW_VIEW_FLAG_BOTTOM_BOUNCE_EVENTS) &&
        !(mFlag & F_EBRW_VIEW_FLAG_BOTTOM_BOUNCE_LOADING) &&
        releasedPastThreshold(BounceEdge::Bottom, mScrollMetrics)) {
        mFlag |= F_EBRW_VIEW_FLAG_BOTTOM_BOUNCE_LOADING;
        mBottomBounceState = kBounceStateReleased;
        evaluateScript(bounceEventStatement(BounceEdge::Bottom, kBounceEventReleased));
    }
    updateScrollReporting();
    if (mFlag & (F_EBRW_VIEW_FLAG_TOP_BOUNCE_LOADING | F_EBRW_VIEW_FLAG_BOTTOM_BOUNCE_LOADING)) {
        const ScrollMetrics metrics = mScrollMetrics;
        scrollChanged(metrics.offsetY, metrics.contentHeight, metrics.viewportHeight);
    }
}

// A refreshing edge with a visible view shows that it updates and holds the page while
// the content lies beyond that edge.
void EBrowserView::bounceViewStartLoadWithType(int type) {
    const BounceEdge edge = type == 1 ? BounceEdge::Bottom : BounceEdge::Top;
    EBrowserViewBounceView* view =
        visibleOrNull(edge == BounceEdge::Top ? mTopBounceView : mBottomBounceView);
    if (!view || !pulledBeyondEdge(edge, mScrollMetrics)) {
        return;
    }
    view->setStatus(EBrowserViewBounceView::kUpdating);
    if (edge == BounceEdge::Top) {
        setContentInset(kBounceLoadingHold, mContentInsetBottom, kBounceHoldAnimationSeconds);
    } else {
        setContentInset(mContentInsetTop, kBounceLoadingHold, kBounceHoldAnimationSeconds);
    }
}

// The page ends an edge's refresh: the edge may be pulled again and its hold goes, in an
// animation when its view is there to show it. Only that edge's hold is released: the
// other edge may still be refreshing.
void EBrowserView::bounceViewFinishLoadWithType(int type) {
    const bool top = type != 1;
    EBrowserViewBounceView* view = visibleOrNull(top ? mTopBounceView : mBottomBounceView);
    mFlag &= top ? ~F_EBRW_VIEW_FLAG_TOP_BOUNCE_LOADING : ~F_EBRW_VIEW_FLAG_BOTTOM_BOUNCE_LOADING;
    updateScrollReporting();
    double duration = 0;
    if (view) {
        view->setStatus(EBrowserViewBounceView::kPullToUpdate);
        duration = kBounceHoldAnimationSeconds;
    }
    if (top) {
        setContentInset(0, mContentInsetBottom, duration);
    } else {
        setContentInset(mContentInsetTop, 0, duration);
    }
}

// The header lies just above the content, the footer just below the content as it is
// now; a visible view is not touched.
void EBrowserView::showBounceViewWithType(int type) {
    const double w = frame().width;
    const double h = frame().height;
    if (type == 0) {
        if (!mTopBounceView) {
            mTopBounceView = std::make_unique<EBrowserViewBounceView>(Rect{0, -h, w, h},
                                                                      EBrowserViewBounceView::kTop);
            addSubview(*mTopBounceView);
        } else if (mTopBounceView->isHidden()) {
            mTopBounceView->setHidden(false);
        }
    } else if (type == 1) {
        const double contentHeight = mScrollMetrics.contentHeight > 0
                                         ? mScrollMetrics.contentHeight
                                         : content_->scrollMetrics().contentHeight;
        const Rect below{0, contentHeight, w, h};
        if (!mBottomBounceView) {
            mBottomBounceView =
                std::make_unique<EBrowserViewBounceView>(below, EBrowserViewBounceView::kBottom);
            addSubview(*mBottomBounceView);
        } else if (mBottomBounceView->isHidden()) {
            mBottomBounceView->setContentFrame(below);
            mBottomBounceView->setHidden(false);
        }
    }
    placeBounceViews();
    updateScrollReporting();
}

void EBrowserView::hideBounceViewWithType(int type) {
    std::unique_ptr<EBrowserViewBounceView>& view = type == 1 ? mBottomBounceView : mTopBounceView;
    if (view) {
        view->setHidden(true);
    }
    updateScrollReporting();
}

void EBrowserView::updateScrollReporting() {
    constexpr int kUsers =
        F_EBRW_VIEW_FLAG_TOP_BOUNCE_EVENTS | F_EBRW_VIEW_FLAG_BOTTOM_BOUNCE_EVENTS |
        F_EBRW_VIEW_FLAG_TOP_BOUNCE_LOADING | F_EBRW_VIEW_FLAG_BOTTOM_BOUNCE_LOADING;
    const bool wanted = (mFlag & kUsers) != 0 || visibleOrNull(mTopBounceView) != nullptr ||
                        visibleOrNull(mBottomBounceView) != nullptr;
    if (wanted != mReportsScrolling) {
        mReportsScrolling = wanted;
        content_->setReportsScrolling(wanted);
    }
}

void EBrowserView::setBounces(bool bounces) {
    mBounces = bounces;
    content_->setBounces(bounces);
}

void EBrowserView::setContentInset(double top, double bottom, double durationSeconds) {
    if (top == mContentInsetTop && bottom == mContentInsetBottom) {
        return;
    }
    mContentInsetTop = top;
    mContentInsetBottom = bottom;
    content_->setContentInset(top, bottom, durationSeconds);
}

// The views keep their place in content coordinates; on screen they move with the
// content. The footer stays just below the content when the content grows or shrinks
// (a page that loads more items at its bottom edge would otherwise cover it).
void EBrowserView::placeBounceViews() {
    if (mBottomBounceView && mScrollMetrics.contentHeight > 0 &&
        mBottomBounceView->contentFrame().y != mScrollMetrics.contentHeight) {
        Rect below = mBottomBounceView->contentFrame();
        below.y = mScrollMetrics.contentHeight;
        mBottomBounceView->setContentFrame(below);
    }
    for (EBrowserViewBounceView* view : {mTopBounceView.get(), mBottomBounceView.get()}) {
        if (view) {
            Rect placed = view->contentFrame();
            placed.y -= mScrollMetrics.offsetY;
            view->setFrame(placed);
        }
    }
}

// --- The bridge's page channel ---------------------------------------------------------

// 1. The delegate decides: it runs a command the navigation brings, or drains the page's
//    command queue and lets the navigation proceed.
// 2. A command may have closed the view: then nothing more is done.
// 3. Only a window's main view keeps a navigation history; it records an allowed
//    navigation there.
bool EBrowserView::shouldStartLoad(const std::string& url, NavigationType type) {
    if (!mcBrwWnd) {
        return true;
    }
    WeakLifetime alive = lifetime_.weak();
    bool allow = mcBrwWnd->webViewShouldStartLoad(url, type);
    if (!alive || !allow) {
        return allow;
    }
    if (mType == F_EBRW_VIEW_TYPE_MAIN) {
        recordNavigationInHistory(url);
    }
    return allow;
}

// Pages loaded as links inside a page of an obfuscated widget enter the window's history
// as plain addresses. Loads the system made itself (deciphered pages, going back and
// forward) have already entered their address, so a request for the current entry's
// address adds nothing.
void EBrowserView::recordNavigationInHistory(const std::string& url) {
    // Only windows of obfuscated widgets keep a history of their own.
    if (!meBrwWnd || !meBrwWnd->meBrwHistory) {
        return;
    }
    // The bridge script's hidden frame starts as about:blank; that is no page of the
    // widget and must not become a step of its history.
    if (url.rfind("about:", 0) == 0) {
        return;
    }
    const EBrowserHistoryEntry* current = meBrwWnd->curHisEntry();
    if (current && current->mUrl == url) {
        return;
    }
    meBrwWnd->addHisEntry(EBrowserHistoryEntry(url, false));
}

// --- End of the page channel -----------------------------------------------------------

void EBrowserView::didStartLoad() {
    if (mcBrwWnd) {
        mcBrwWnd->webViewDidStartLoad();
    }
}

void EBrowserView::didFinishLoad() {
    if (mcBrwWnd) {
        mcBrwWnd->webViewDidFinishLoad();
    }
}

void EBrowserView::didFailLoad(const std::string& description, const std::string& failingUrl) {
    if (mcBrwWnd) {
        mcBrwWnd->webViewDidFailLoad(description, failingUrl);
    }
}

}  // namespace tessera
