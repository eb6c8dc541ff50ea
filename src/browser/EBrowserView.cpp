#include "browser/EBrowserView.h"

#include <stdexcept>

#include "bridge/BridgeScript.h"
#include "bridge/BridgeTrace.h"
#include "bridge/CBrowserWindow.h"
#include "bridge/EUExManager.h"
#include "platform/Platform.h"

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
    meUExManager = std::make_unique<EUExManager>(*this, brwCtrler);
    meBrwWnd = brwWnd;
    content_->setClient(this);
    // The keyboard handling of bottom sibling views arrives with the windows.
}

EBrowserView::~EBrowserView() {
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
// 3. The browser hears of the start (for main views); the controller arrives later.
void EBrowserView::notifyPageStart() {
    mFlag &= ~F_EBRW_VIEW_FLAG_LOAD_FINISHED;
    if (meUExManager) {
        meUExManager->notifyDocChange();
    }
}

// 1. The page is loaded.
// 2. It gets the bridge, and then
// 3. the load event of its kind of view: a main view tells its own page. Sibling views
//    tell the page of their window's main view, and popovers add themselves to their
//    window; both arrive with the windows.
// 4. The browser hears of the finish; the controller arrives later.
void EBrowserView::notifyPageFinish() {
    mFlag |= F_EBRW_VIEW_FLAG_LOAD_FINISHED;
    loadUEXScript();
    if (mType == F_EBRW_VIEW_TYPE_MAIN) {
        evaluateScript("window.uexOnload(0)");
    }
}

// Errors are not shown by the view; they travel up to the browser, which arrives with
// the controller.
void EBrowserView::notifyPageError() {}

void EBrowserView::clean() {
    content_->stopLoading();
    content_->setClient(nullptr);
}

bool EBrowserView::shouldStartLoad(const std::string& url, NavigationType type) {
    return mcBrwWnd ? mcBrwWnd->webViewShouldStartLoad(url, type) : true;
}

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
