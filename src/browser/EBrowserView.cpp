#include "browser/EBrowserView.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <utility>

#include "bridge/BridgeScript.h"
#include "bridge/BridgeTrace.h"
#include "bridge/CBrowserWindow.h"
#include "bridge/Command.h"
#include "bridge/EUExManager.h"
#include "bridge/PageAccess.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserWidgetContainer.h"
#include "browser/EBrowserWindow.h"
#include "browser/EBrowserWindowContainer.h"
#include "platform/Platform.h"
#include "util/BUtility.h"
#include "util/Format.h"
#include "util/Log.h"
#include "widget/BundleCheck.h"
#include "widget/FileConfinement.h"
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

// A fresh token for one page load: 128 random bits in hexadecimal. Frames of other
// origins inside the page cannot read it, so they cannot post commands in its name.
std::string newPageToken() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return {};
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token += kDigits[byte >> 4];
        token += kDigits[byte & 0xf];
    }
    return token;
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
      content_(contentOrDefault(std::move(content))),
      batcher_(content_->wantsStatementBatches()
                   ? std::make_unique<StatementBatcher>(*content_, platform().mainLoop)
                   : nullptr),
      mPullToRefresh(*this, *content_,
                     [this](const std::string& statement) { evaluateScript(statement); }) {
    // The delegate first, then the registry with its plug-ins, then the window.
    mcBrwWnd = std::make_unique<CBrowserWindow>(this);
    meUExManager = std::make_unique<EUExManager>(*this);
    meBrwWnd = brwWnd;
    // The controller hears every page before anyone else: the start image waits for
    // the first one.
    if (meBrwCtrler) {
        meBrwCtrler->observeBrowserView(*this);
    }
    content_->setClient(this);
    mDocumentStartBridge = installDocumentStartBridge();
    if (mType == F_EBRW_VIEW_TYPE_SLIBING_BOTTOM) {
        registerKeyboardListener(true);
    }
    // The page view is there: the backend may show it.
    setViewContent(WebPageContent{content_.get()});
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
    mRequestedPage = PageSource{false, url, {}};
    content_->loadUrl(url);
}

void EBrowserView::loadWithData(const std::string& html, const std::string& baseUrl) {
    mRequestedPage = PageSource{true, html, baseUrl};
    content_->loadHtml(html, baseUrl);
}

bool EBrowserView::loadPage(const std::string& url, bool decipher) {
    return loadContent(decipher ? PageContent::obfuscatedFile(url, {}) : PageContent::address(url));
}

bool EBrowserView::loadContent(const PageContent& content) {
    switch (content.kind) {
        case PageContent::Kind::Address:
            loadWithUrl(content.page);
            return true;
        case PageContent::Kind::Text:
            loadWithData(content.page, content.baseUrl);
            return true;
        case PageContent::Kind::ObfuscatedFile: {
            // The file is read here rather than by the engine, for whichever road asked
            // for it (a plug-in, the history, a link): it must be one pages may read.
            std::optional<std::string> file = FileEncrypt::localPathOf(content.page);
            Result<std::string> real =
                file ? FileConfinement::current().confine(*file, FileAccess::Read)
                     : Result<std::string>(Error{"the address names no file"});
            if (!real) {
                consoleLog("cannot decipher a page: " + real.error());
                return false;
            }
            if (std::optional<std::string> page = FileEncrypt::decryptWithPath(
                    *real, std::optional<std::string>(content.appendText))) {
                loadWithData(*page, content.page);
                return true;
            }
            return false;
        }
        case PageContent::Kind::None:
        case PageContent::Kind::Unreadable:
            break;
    }
    return false;
}

std::string EBrowserView::curUrl() const {
    return content_->currentUrl();
}

void EBrowserView::evaluateScript(const std::string& statement) {
    if (BridgeTrace* trace = activeBridgeTrace()) {
        trace->statementEvaluated(muexObjName, statement);
    }
    if (batcher_) {
        batcher_->add(statement);
    } else {
        content_->evaluate(statement);
    }
}

std::string EBrowserView::stringByEvaluatingJavaScriptFromString(const std::string& statement) {
    if (BridgeTrace* trace = activeBridgeTrace()) {
        trace->statementEvaluated(muexObjName, statement);
    }
    // Everything sent before runs first.
    if (batcher_) {
        batcher_->flush();
    }
    return content_->evaluateForResult(statement);
}

bool EBrowserView::loadUEXScript() {
    std::optional<std::string> script = loadBridgeScript();
    if (!script || script->empty()) {
        return false;
    }
    // Traced as one line: the script itself is the same in every page.
    if (BridgeTrace* trace = activeBridgeTrace()) {
        trace->bridgeScriptInjected(muexObjName, script->size());
    }
    if (batcher_) {
        batcher_->add(*script);
    } else {
        content_->evaluate(*script);
    }
    return true;
}

// 1. The page is no longer loaded.
// 2. The observers hear of the start.
// The old page stays until the new one commits: its plug-ins are cleaned then.
void EBrowserView::notifyPageStart() {
    mFlag &= ~F_EBRW_VIEW_FLAG_LOAD_FINISHED;
    mLastLoadFailed = false;
    mObservers.forEach(
        [this](BrowserViewObserver& observer) { observer.browserViewDidStartLoad(*this); });
}

// 1. The new page replaces the old one: the old page's token is void, so its statements
//    still on their way are dropped in the page view and its late messages refused.
// 2. The plug-ins release what the old page opened. Every command the old page issued
//    before it went (from pagehide and beforeunload too) has run by now: its messages
//    arrive before the commit.
//    Where pages get the bridge at their document start, the page that committed has
//    run the script given before its commit, with the token in it, when its address let
//    it; the next page gets a fresh one. Statements are bound to the token without
//    announcing it: a page that did not get it has no plug-in objects to answer.
void EBrowserView::notifyPageCommit() {
    mCommittedUrl = curUrl();
    notePageShown();
    // A new commit is judged afresh, a reload of the same address included: the file
    // its address names may have changed.
    mFilePageAccess.reset();
    mPageToken.clear();
    if (mDocumentStartBridge) {
        const std::string given = std::exchange(mNextPageToken, {});
        installDocumentStartBridge();
        if (pageMayUseBridge() && !given.empty()) {
            mPageToken = given;
        }
        if (batcher_) {
            batcher_->bindToPageToken(mPageToken);
        } else {
            content_->setPageToken(mPageToken);
        }
    } else {
        setContentPageToken({});
    }
    if (meUExManager) {
        meUExManager->notifyDocChange();
    }
}

// 1. The page is loaded.
// 2. A page that may use the bridge gets it, bound to a token of its own; another page
//    gets none (one console line).
// 3. Then the load event of its own: a main view tells its own page; a popover applies
//    its font size. (A sibling's page hears nothing: its window tells the window's main
//    page.)
// 4. The observers hear of the finish (the window shows a popover or sibling and
//    comes to the front).
void EBrowserView::notifyPageFinish() {
    mFlag |= F_EBRW_VIEW_FLAG_LOAD_FINISHED;
    if (mCommittedUrl.empty()) {
        mCommittedUrl = curUrl();
    }
    bool bridged = false;
    if (pageMayUseBridge() && mDocumentStartBridge) {
        // The page has had the bridge since its document start; one whose address did not
        // show it as the application's at that moment gets it now, bound to its address.
        if (mPageToken.empty()) {
            mPageToken = newPageToken();
            if (batcher_) {
                batcher_->bindToPageToken(mPageToken);
            } else {
                content_->setPageToken(mPageToken);
            }
        }
        if (std::optional<std::string> script = loadBridgeScript(); script && !script->empty()) {
            // Unbound: the page has no token before this statement gives it one.
            if (batcher_) {
                batcher_->bindToPageToken({});
                evaluateScript(lateBridge(*script, mPageToken, mCommittedUrl));
                batcher_->bindToPageToken(mPageToken);
            } else {
                content_->setPageToken({});
                evaluateScript(lateBridge(*script, mPageToken, mCommittedUrl));
                content_->setPageToken(mPageToken);
            }
            bridged = true;
        }
    } else if (pageMayUseBridge()) {
        mPageToken = newPageToken();
        setContentPageToken(mPageToken);
        bridged = loadUEXScript();
    } else {
        mPageToken.clear();
        setContentPageToken({});
        consoleLog(
            format("the page %@ gets no plug-in objects: it is not a page of the "
                   "application or of an allowed origin",
                   mCommittedUrl));
    }
    if (mType == F_EBRW_VIEW_TYPE_MAIN) {
        // The bridge script defines the function; a page without it may define its own.
        evaluateScript(bridged ? "window.uexOnload(0)"
                               : "if(typeof window.uexOnload==='function'){window.uexOnload(0);}");
    } else if (mType == F_EBRW_VIEW_TYPE_POPOVER) {
        if (auto it = mPageInfoDict.find("pFontSize"); it != mPageInfoDict.end()) {
            // The size is a CSS length text: without quotes the statement would not even
            // parse.
            evaluateScript(format("document.body.style.fontSize='%dpx';", it->second));
        }
    }
    mObservers.forEach(
        [this](BrowserViewObserver& observer) { observer.browserViewDidFinishLoad(*this); });
}

// Errors are not shown by the view; its observers hear of them, for every view type.
void EBrowserView::notifyPageError() {
    mLastLoadFailed = true;
    // A load that fails before it commits leaves the page shown as it was.
    mRequestedPage.reset();
    mObservers.forEach(
        [this](BrowserViewObserver& observer) { observer.browserViewDidFailLoad(*this); });
}

// 1. The window container is the one this view's window belongs to. A widget is
//    registered under the name a page started it by, which need not be the appId its
//    config.xml gives, so the record's appId cannot be used to find it.
// 2. A widget whose start page is missing (none named, or a file that does not exist)
//    cannot load: nothing is asked for, and the container's start page stays unloaded,
//    which is how the caller hears of it.
// 3. An obfuscated widget's page is deciphered, entered in the root window's history as
//    a page to decipher again, and loaded as text with its own URL as base; any other
//    page is loaded by its URL. Either goes into the root window's main view.
// 4. The container's start page has been asked for.
// 5. The platform server hears of the widget (registered the first time) and its start.
void EBrowserView::loadWidget() {
    if (!mwWgt || !meBrwCtrler || !meBrwWnd) {
        return;
    }
    EBrowserWindowContainer& container = meBrwWnd->brwWndContainer();
    if (!hasLoadableStartPage(*mwWgt)) {
        consoleLog("the widget " + mwWgt->appId.value_or("(null)") +
                   " cannot load: its start page " + mwWgt->indexUrl.value_or("(none)") +
                   " does not exist");
        return;
    }
    EBrowserWindow& rootWindow = *container.meRootBrwWnd;
    std::string url = BUtility::stringToUrl(*mwWgt->indexUrl);
    const bool decipher = mwWgt->obfuscation == 1;
    if (decipher) {
        rootWindow.addHisEntry(EBrowserHistoryEntry(url, true));
    }
    if (!rootWindow.meBrwView->loadPage(url, decipher)) {
        consoleLog("the widget " + mwWgt->appId.value_or("(null)") +
                   " cannot load: its start page cannot be read");
        return;
    }
    container.setStartPageLoaded();
    if (WWidgetMgr* manager = meBrwCtrler->mwWgtMgr) {
        // The record is shared: keep it alive across the manager's calls.
        std::shared_ptr<WWidget> widget = mwWgt;
        if (!widget->widgetId) {
            manager->wgtRegist(*widget);
        }
        manager->wgtReport(widget->widgetId);
    }
}

void EBrowserView::setScalesPageToFit(bool scales) {
    mScalesPageToFit = scales;
    content_->setScalesPageToFit(scales);
}

void EBrowserView::registerKeyboardListener(bool listen) {
    if (!listen) {
        mKeyboardRegistration.reset();
    } else if (!mKeyboardRegistration.isActive()) {
        mKeyboardRegistration = KeyboardNotifications::shared().listen(*this);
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

bool EBrowserView::installDocumentStartBridge() {
    // A page view that cannot run a script at document start is left as it is.
    if (!content_->setDocumentStartScript({})) {
        return false;
    }
    std::optional<std::string> script = loadBridgeScript();
    if (!script || script->empty()) {
        return false;
    }
    std::string token = newPageToken();
    if (token.empty() || !content_->setDocumentStartScript(documentStartBridge(
                             *script, token, bridgePagePrefixes(mwWgt.get())))) {
        return false;
    }
    mNextPageToken = std::move(token);
    return true;
}

// Every command asks. A file page's answer needs its path and the bundle and home folders
// resolved on disk (about 12 µs, more than the rest of the command's handling here), so it
// is kept for the page shown: the page was read from the file its address named when it
// committed. Web addresses are judged afresh; that is cheap.
bool EBrowserView::pageMayUseBridge() const {
    if (mCommittedUrl.rfind("file:", 0) != 0) {
        return tessera::pageMayUseBridge(mCommittedUrl, mwWgt.get());
    }
    if (!mFilePageAccess || mFilePageAccess->url != mCommittedUrl ||
        mFilePageAccess->widget != mwWgt.get()) {
        mFilePageAccess = FilePageAccess{mCommittedUrl, mwWgt.get(),
                                         tessera::pageMayUseBridge(mCommittedUrl, mwWgt.get())};
    }
    return mFilePageAccess->allowed;
}

// A page view that wants batches has its statements bound by the batcher.
void EBrowserView::setContentPageToken(const std::string& token) {
    if (batcher_) {
        batcher_->setPageToken(token);
    } else {
        content_->setPageToken(token);
    }
}

}  // namespace tessera
