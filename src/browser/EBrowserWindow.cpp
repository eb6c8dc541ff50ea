#include "browser/EBrowserWindow.h"

#include <algorithm>
#include <utility>

#include "browser/BrowserStatements.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWidgetContainer.h"
#include "browser/EBrowserWindowContainer.h"
#include "platform/Platform.h"
#include "util/Format.h"
#include "util/TextCoding.h"
#include "widget/WWidget.h"

namespace tessera {

namespace {

bool isObfuscated(const std::shared_ptr<WWidget>& widget) {
    return widget && widget->obfuscation == 1;
}

SiblingSide otherSide(SiblingSide side) {
    return side == SiblingSide::Top ? SiblingSide::Bottom : SiblingSide::Top;
}

}  // namespace

EBrowserWindow::EBrowserWindow(const Rect& frame, EBrowserController* brwCtrler,
                               std::shared_ptr<WWidget> wgt, const std::string& uexObjName,
                               EBrowserWindowContainer& container)
    : View(frame),
      meBrwCtrler(brwCtrler),
      mwWgt(std::move(wgt)),
      meBrwWndContainer(container),
      mContentGroup(container.contentGroup()),
      meBrwView(makeBrowserView(Rect{0, 0, frame.width, frame.height}, uexObjName,
                                F_EBRW_VIEW_TYPE_MAIN)),
      meBrwHistory(isObfuscated(mwWgt) ? std::make_unique<EBrowserHistory>() : nullptr) {
    setBackgroundColor(Color{1, 1, 1, 1});
    setFlexibleSize(true, true);
    meBrwView->setFlexibleSize(true, true);
    addSubview(*meBrwView);
}

// The members go in order: popovers, siblings and the main view before the web process
// group they belong to.
EBrowserWindow::~EBrowserWindow() = default;

std::unique_ptr<EBrowserView> EBrowserWindow::makeBrowserView(const Rect& frame,
                                                              const std::string& name, int type) {
    std::unique_ptr<WebContent> content;
    if (WebContentFactory* factory = platform().webContents) {
        content = factory->create(mContentGroup.get());
    }
    auto view = std::make_unique<EBrowserView>(frame, meBrwCtrler, mwWgt, this, name, type,
                                               std::move(content));
    mViewObservations[view.get()] = view->observe(*this);
    return view;
}

const std::string& EBrowserWindow::name() const {
    return meBrwView->muexObjName;
}

bool EBrowserWindow::isShown() const {
    return superview() == &meBrwWndContainer;
}

bool EBrowserWindow::isInFront() const {
    EBrowserWidgetContainer* widgets = meBrwCtrler ? meBrwCtrler->widgetContainer() : nullptr;
    return widgets && widgets->aboveWindowContainer() == &meBrwWndContainer &&
           meBrwWndContainer.aboveWindow() == this;
}

void EBrowserWindow::retire(std::unique_ptr<EBrowserView> view) {
    if (!view) {
        return;
    }
    mViewObservations.erase(view.get());
    view->clean();
    graveyardFor(meBrwCtrler).bury(std::move(view));
}

void EBrowserWindow::detachPages() {
    for (EBrowserView* view :
         {meBrwView.get(), meTopSlibingBrwView.get(), meBottomSlibingBrwView.get()}) {
        if (view) {
            view->clean();
        }
    }
    for (auto& [name, popover] : mPopoverBrwViewDict) {
        popover->clean();
    }
}

// --- Opening and moving between windows --------------------------------------------------

// 1. An OAuth window reports its pages to the opening view's window.
// 2. It remembers its open transition.
// 3. Without a page it just comes to the front; a page that cannot be loaded ends here.
// 4. Page text is loaded as it is. An address the window shows already brings it to the
//    front instead, unless it is to be loaded again; otherwise it is loaded (deciphered
//    when asked for in an obfuscated widget, whose windows keep it in their history).
//    The window comes to the front once the page has loaded.
bool EBrowserWindow::openFrom(EBrowserView& opener, const PageContent& content,
                              WindowTransition transition, OpenFlags flags) {
    if (hasFlag(flags, OpenFlags::OAuth)) {
        mOAuthWndName = opener.muexObjName;
        meBrwView->setScalesPageToFit(true);
    }
    mOpenAnimiId = transition;
    switch (content.kind) {
        case PageContent::Kind::None:
            meBrwWndContainer.bringWindowToFront(*this, mOpenAnimiId, opener);
            return false;
        case PageContent::Kind::Unreadable:
        case PageContent::Kind::Text:
        case PageContent::Kind::ObfuscatedFile:
            return meBrwView->loadContent(content);
        case PageContent::Kind::Address:
            break;
    }
    if (!hasFlag(flags, OpenFlags::AlwaysLoad) && meBrwView->curUrl() == content.page) {
        meBrwWndContainer.bringWindowToFront(*this, mOpenAnimiId, opener);
        return false;
    }
    const bool obfuscated = isObfuscated(meBrwWndContainer.mwWgt);
    if (obfuscated) {
        addHisEntry(EBrowserHistoryEntry(content.page, true));
    }
    return meBrwView->loadPage(content.page, obfuscated && hasFlag(flags, OpenFlags::Decipher));
}

void EBrowserWindow::windowForward(WindowTransition transition, EBrowserView& leaving) {
    if (meFrontWnd) {
        meBrwWndContainer.bringWindowToFront(*meFrontWnd, transition, leaving);
    }
}

void EBrowserWindow::windowBack(WindowTransition transition, EBrowserView& leaving) {
    if (meBackWnd) {
        meBrwWndContainer.bringWindowToFront(*meBackWnd, transition, leaving);
    }
}

void EBrowserWindow::navigateBack() {
    if (isObfuscated(meBrwWndContainer.mwWgt)) {
        if (canGoBack()) {
            goBack();
        }
    } else if (meBrwView->content().canGoBack()) {
        meBrwView->content().goBack();
    }
}

void EBrowserWindow::navigateForward() {
    if (isObfuscated(meBrwWndContainer.mwWgt)) {
        if (canGoForward()) {
            goForward();
        }
    } else if (meBrwView->content().canGoForward()) {
        meBrwView->content().goForward();
    }
}

// --- Sibling views ------------------------------------------------------------------------

std::unique_ptr<EBrowserView>& EBrowserWindow::slibingSlot(SiblingSide side) {
    return side == SiblingSide::Top ? meTopSlibingBrwView : meBottomSlibingBrwView;
}

EBrowserView* EBrowserWindow::slibingView(SiblingSide side) const {
    return side == SiblingSide::Top ? meTopSlibingBrwView.get() : meBottomSlibingBrwView.get();
}

EBrowserView& EBrowserWindow::openSlibing(SiblingSide side, std::optional<int> height,
                                          const PageContent& page) {
    const double windowWidth = frame().width;
    const double windowHeight = frame().height;
    const double viewHeight =
        height ? std::clamp(static_cast<double>(*height), 0.0, windowHeight) : 1.0;
    const Rect place{0, side == SiblingSide::Top ? 0 : windowHeight - viewHeight, windowWidth,
                     viewHeight};
    std::unique_ptr<EBrowserView>& slot = slibingSlot(side);
    if (!slot) {
        slot = makeBrowserView(place, "", static_cast<int>(side));
    } else if (slot->frame().height != viewHeight) {
        slot->setFrame(place);
    }
    slot->mFlag &= ~F_EBRW_VIEW_FLAG_HEIGHT_AUTO;
    if (!height) {
        slot->mFlag |= F_EBRW_VIEW_FLAG_HEIGHT_AUTO;
    }
    slot->loadContent(page);
    return *slot;
}

void EBrowserWindow::addSlibing(EBrowserView& sibling) {
    addSubview(sibling);
    meBrwView->evaluateScript(sibling.mType == F_EBRW_VIEW_TYPE_SLIBING_TOP
                                  ? "window.uexOnshow(1)"
                                  : "window.uexOnshow(2)");
}

// The other sibling, when open, is added again as well (and its page hears it again),
// so both stand in front of the main view in the order they were asked for.
void EBrowserWindow::showSlibing(SiblingSide side) {
    EBrowserView* asked = slibingView(side);
    EBrowserView* other = slibingView(otherSide(side));
    if (!asked || asked->superview() == this) {
        return;
    }
    if (other) {
        if (!(other->mFlag & F_EBRW_VIEW_FLAG_LOAD_FINISHED)) {
            return;
        }
        addSlibing(*other);
    }
    addSlibing(*asked);
}

void EBrowserWindow::closeSlibing(SiblingSide side) {
    retire(std::move(slibingSlot(side)));
}

// A sibling opened without a height takes its content's height (the layout puts a
// bottom sibling back at the bottom edge); the window's main page, which opened it,
// hears that it loaded.
void EBrowserWindow::slibingPageDidFinishLoad(EBrowserView& sibling) {
    if (sibling.mFlag & F_EBRW_VIEW_FLAG_HEIGHT_AUTO) {
        sibling.setFrame(
            Rect{0, 0, sibling.frame().width, sibling.content().scrollMetrics().contentHeight});
        layoutSubviews();
    }
    meBrwView->evaluateScript(sibling.mType == F_EBRW_VIEW_TYPE_SLIBING_TOP
                                  ? "window.uexOnload(1)"
                                  : "window.uexOnload(2)");
}

// --- Popovers -------------------------------------------------------------------------------

EBrowserView* EBrowserWindow::popBrwViewForKey(const std::string& name) const {
    auto it = mPopoverBrwViewDict.find(name);
    return it == mPopoverBrwViewDict.end() ? nullptr : it->second.get();
}

EBrowserView* EBrowserWindow::openPopover(const std::string& name, const Rect& place, int fontSize,
                                          const PageContent& page) {
    if (place.width <= 0 || place.height <= 0 || place.x < 0 || place.x > frame().width ||
        place.y < 0 || place.y > frame().height) {
        return nullptr;
    }
    EBrowserView* popover = popBrwViewForKey(name);
    if (!popover) {
        std::unique_ptr<EBrowserView> made = makeBrowserView(place, name, F_EBRW_VIEW_TYPE_POPOVER);
        if (fontSize != 0) {
            made->mPageInfoDict["pFontSize"] = fontSize;
        }
        popover = made.get();
        mPopoverBrwViewDict[name] = std::move(made);
    }
    if (page.kind != PageContent::Kind::None) {
        popover->loadContent(page);
    } else if (popover->superview() == this) {
        bringSubviewToFront(*popover);
    }
    return popover;
}

void EBrowserWindow::closePopover(const std::string& name) {
    auto it = mPopoverBrwViewDict.find(name);
    if (it == mPopoverBrwViewDict.end()) {
        return;
    }
    std::unique_ptr<EBrowserView> popover = std::move(it->second);
    mPopoverBrwViewDict.erase(it);
    retire(std::move(popover));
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
    meBrwView->loadPage(entry.mUrl, entry.mIsObf);
}

// --- Load events of the window's views ----------------------------------------------------

void EBrowserWindow::browserViewDidFinishLoad(EBrowserView& view) {
    switch (view.mType) {
        case F_EBRW_VIEW_TYPE_MAIN:
            mainPageDidFinishLoad();
            break;
        case F_EBRW_VIEW_TYPE_SLIBING_TOP:
        case F_EBRW_VIEW_TYPE_SLIBING_BOTTOM:
            slibingPageDidFinishLoad(view);
            break;
        case F_EBRW_VIEW_TYPE_POPOVER:
            // A popover shows itself on top of the window once its page has loaded.
            if (view.superview() != this) {
                addSubview(view);
            }
            break;
        default:
            break;
    }
}

// Only pages of a running browser (a controller with its main frame) move windows and
// widgets.
// 1. A page that loaded while another widget is in front brings its widget to the
//    front with it, and nothing else happens: the widget's windows keep their order.
// 2. Otherwise the window comes to the front when it is not, with its open transition;
//    the page that was in front goes to the background and this one comes to the front.
// 3. The window that opened this one as an OAuth window hears the page's address.
void EBrowserWindow::mainPageDidFinishLoad() {
    EBrowserWidgetContainer* widgets = meBrwCtrler ? meBrwCtrler->widgetContainer() : nullptr;
    if (!widgets) {
        return;
    }
    if (widgets->bringForwardForLoadedPage(meBrwWndContainer, *meBrwView)) {
        return;
    }
    meBrwWndContainer.bringForwardForLoadedPage(*this);
    sendOAuthInfo(meBrwView->curUrl(), true);
}

// A page of any of the window's views that fails is reported to the OAuth opener.
void EBrowserWindow::browserViewDidFailLoad(EBrowserView& /*view*/) {
    if (meBrwCtrler && meBrwCtrler->widgetContainer()) {
        sendOAuthInfo({}, false);
    }
}

// The window that opened this one as an OAuth window hears the address of every page
// this window loads: on a finished load this window's page, on a failed one the
// opener's own page.
void EBrowserWindow::sendOAuthInfo(const std::string& pageUrl, bool finished) {
    if (!mOAuthWndName) {
        return;
    }
    EBrowserWindow* opener = meBrwWndContainer.brwWndForKey(*mOAuthWndName);
    if (!opener) {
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
    meBrwView->setFrame(Rect{0, 0, width, height});
}

}  // namespace tessera
