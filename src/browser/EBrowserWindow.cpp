#include "browser/EBrowserWindow.h"

#include <utility>

#include "browser/EBrowserView.h"
#include "browser/EBrowserWindowContainer.h"
#include "platform/Platform.h"
#include "util/Format.h"
#include "util/TextCoding.h"
#include "widget/WWidget.h"

namespace tessera {

EBrowserWindow::EBrowserWindow(const Rect& frame, EBrowserController* brwCtrler,
                               std::shared_ptr<WWidget> wgt, std::string uexObjName,
                               EBrowserWindowContainer* container)
    : View(frame),
      meBrwCtrler(brwCtrler),
      mwWgt(std::move(wgt)),
      meBrwWndContainer(container),
      mContentGroup(container ? container->contentGroup() : nullptr) {
    setBackgroundColor(Color{1, 1, 1, 1});
    setFlexibleSize(true, true);
    meBrwView =
        makeBrowserView(Rect{0, 0, frame.width, frame.height}, uexObjName, F_EBRW_VIEW_TYPE_MAIN);
    meBrwView->setFlexibleSize(true, true);
    addSubview(*meBrwView);
    if (mwWgt && mwWgt->obfuscation == 1) {
        meBrwHistory = std::make_unique<EBrowserHistory>();
    }
}

EBrowserWindow::~EBrowserWindow() {
    // The views go before the web process group they belong to.
    mPopoverBrwViewDict.clear();
    meTopSlibingBrwView.reset();
    meBottomSlibingBrwView.reset();
    meBrwView.reset();
}

std::unique_ptr<EBrowserView> EBrowserWindow::makeBrowserView(const Rect& frame,
                                                              const std::string& name, int type) {
    std::unique_ptr<WebContent> content;
    if (WebContentFactory* factory = platform().webContents) {
        content = factory->create(mContentGroup.get());
    }
    return std::make_unique<EBrowserView>(frame, meBrwCtrler, mwWgt, this, name, type,
                                          std::move(content));
}

const std::string& EBrowserWindow::name() const {
    static const std::string kNoName;
    return meBrwView ? meBrwView->muexObjName : kNoName;
}

EBrowserView* EBrowserWindow::popBrwViewForKey(const std::string& name) const {
    auto it = mPopoverBrwViewDict.find(name);
    return it == mPopoverBrwViewDict.end() ? nullptr : it->second.get();
}

std::unique_ptr<EBrowserView> EBrowserWindow::removeFromPopBrwViewDict(const std::string& name) {
    auto it = mPopoverBrwViewDict.find(name);
    if (it == mPopoverBrwViewDict.end()) {
        return nullptr;
    }
    std::unique_ptr<EBrowserView> view = std::move(it->second);
    mPopoverBrwViewDict.erase(it);
    return view;
}

// --- History ------------------------------------------------------------------------

const EBrowserHistoryEntry* EBrowserWindow::curHisEntry() const {
    return meBrwHistory ? meBrwHistory->hisEntryByStep(0) : nullptr;
}

void EBrowserWindow::addHisEntry(EBrowserHistoryEntry entry) {
    if (meBrwHistory) {
        meBrwHistory->addHisEntry(std::move(entry));
    }
}

bool EBrowserWindow::canGoBack() const {
    return meBrwHistory && meBrwHistory->canGoBack();
}

bool EBrowserWindow::canGoForward() const {
    return meBrwHistory && meBrwHistory->canGoForward();
}

// The entry is copied before the history moves: loading it can add entries (the
// navigation request of the load compares against the current entry).
void EBrowserWindow::goBack() {
    if (!meBrwHistory) {
        return;
    }
    const EBrowserHistoryEntry* previous = meBrwHistory->hisEntryByStep(-1);
    if (!previous) {
        return;
    }
    EBrowserHistoryEntry entry = *previous;
    meBrwHistory->goBack();
    loadHisEntry(entry);
}

void EBrowserWindow::goForward() {
    if (!meBrwHistory) {
        return;
    }
    const EBrowserHistoryEntry* next = meBrwHistory->hisEntryByStep(1);
    if (!next) {
        return;
    }
    EBrowserHistoryEntry entry = *next;
    meBrwHistory->goForward();
    loadHisEntry(entry);
}

void EBrowserWindow::loadHisEntry(const EBrowserHistoryEntry& entry) {
    if (!meBrwView) {
        return;
    }
    meBrwView->loadPage(entry.mUrl, entry.mIsObf);
}

// --- Notifications --------------------------------------------------------------------

void EBrowserWindow::notifyLoadPageStartOfBrwView(EBrowserView* /*view*/) {}

void EBrowserWindow::notifyLoadPageFinishOfBrwView(EBrowserView* /*view*/) {
    sendOAuthInfo(meBrwView ? meBrwView->curUrl() : std::string(), true);
}

void EBrowserWindow::notifyLoadPageErrorOfBrwView(EBrowserView* /*view*/) {
    sendOAuthInfo({}, false);
}

// The window that opened this one as an OAuth window hears the address of every page
// this window loads: on a finished load this window's page, on a failed one the
// opener's own page.
void EBrowserWindow::sendOAuthInfo(const std::string& pageUrl, bool finished) {
    if (!mOAuthWndName || !meBrwWndContainer || !meBrwView) {
        return;
    }
    EBrowserWindow* opener = meBrwWndContainer->brwWndForKey(*mOAuthWndName);
    if (!opener || !opener->meBrwView) {
        return;
    }
    std::string address = finished ? pageUrl : opener->meBrwView->curUrl();
    opener->meBrwView->evaluateScript(
        format("if(uexWindow.onOAuthInfo!=null){uexWindow.onOAuthInfo('%@','%@');}",
               escapeScriptString(meBrwView->muexObjName), escapeScriptString(address)));
}

void EBrowserWindow::layoutSubviews() {
    if (View* parent = superview()) {
        setFrame(parent->bounds());
    }
    const double width = frame().width;
    const double height = frame().height;
    if (meTopSlibingBrwView) {
        meTopSlibingBrwView->setFrame(Rect{0, 0, width, meTopSlibingBrwView->frame().height});
    }
    if (meBottomSlibingBrwView) {
        double own = meBottomSlibingBrwView->frame().height;
        meBottomSlibingBrwView->setFrame(Rect{0, height - own, width, own});
    }
    if (meBrwView) {
        meBrwView->setFrame(Rect{0, 0, width, height});
    }
}

}  // namespace tessera
