/*
 * Keeps the window containers of the started widgets and decides which one is in front.
 * mBrwWndContainerDict owns them by appId, while the order of the subviews tells which is on top,
 * so a container can be registered before it is in the view tree. startWidget registers a
 * container and has its start page loaded; bringForwardForLoadedPage then brings it to the front.
 * finishWidget passes a result to the opener, unregisters the container and hands it to the
 * graveyard. The root container is made with this view and cannot be finished.
 */
#include "browser/EBrowserWidgetContainer.h"

#include <utility>

#include "browser/BrowserStatements.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserMainFrame.h"
#include "browser/EBrowserToolBar.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWindow.h"
#include "browser/EBrowserWindowContainer.h"
#include "util/Format.h"
#include "util/TextCoding.h"
#include "widget/WWidget.h"
#include "widget/WWidgetMgr.h"

namespace tessera {

namespace {

// A widget coming back to the front with an existing container animates for this long
// (the transitions keep their own fixed duration).
constexpr double kShowAgainSeconds = 0.5;

// A null container or one without a widget record counts as not showing the main widget, so
// finishWidget may pass an opener that is null.
bool showsMainWidget(const EBrowserWindowContainer* container) {
    return container && container->mwWgt && container->mwWgt->wgtType == F_WWIDGET_MAINWIDGET;
}

}  // namespace

// makeRootContainer runs inside the initializer list and uses both meBrwCtrler and
// mBrwWndContainerDict, so these two must be declared before meRootBrwWndContainer in the class.
EBrowserWidgetContainer::EBrowserWidgetContainer(const Rect& frame, EBrowserController* brwCtrler)
    : View(frame), meBrwCtrler(brwCtrler), meRootBrwWndContainer(makeRootContainer(frame)) {
    setFlexibleSize(true, true);
    addSubview(*meRootBrwWndContainer);
}

EBrowserWindowContainer* EBrowserWidgetContainer::makeRootContainer(const Rect& frame) {
    std::shared_ptr<WWidget> mainWidget;
    if (meBrwCtrler && meBrwCtrler->mwWgtMgr) {
        mainWidget = meBrwCtrler->mwWgtMgr->mainWidget();
    }
    auto root = std::make_unique<EBrowserWindowContainer>(Rect{0, 0, frame.width, frame.height},
                                                          meBrwCtrler, mainWidget);
    // Moving the unique_ptr into the map changes the owner, not the object's address, so this
    // pointer stays valid for as long as the map keeps the entry. finishWidget refuses the root
    // for that reason among others.
    EBrowserWindowContainer* raw = root.get();
    // Without a main widget (its configuration is missing) the container still exists,
    // under an appId no page can name.
    std::string appId = mainWidget && mainWidget->appId ? *mainWidget->appId : std::string();
    mBrwWndContainerDict.emplace(appId, std::move(root));
    return raw;
}

EBrowserWidgetContainer::~EBrowserWidgetContainer() {
    // Clearing the map destroys the containers one after another, so the opener links are cut
    // first; otherwise one could still name a container that is already gone.
    for (auto& [appId, container] : mBrwWndContainerDict) {
        container->openedBy(nullptr);
    }
    mBrwWndContainerDict.clear();
}

// Later subviews lie in front, so the search runs from the last one back and skips views that are
// not window containers. The answer is null when the tree holds none.
EBrowserWindowContainer* EBrowserWidgetContainer::aboveWindowContainer() const {
    const std::vector<View*>& children = subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto* container = dynamic_cast<EBrowserWindowContainer*>(*it)) {
            return container;
        }
    }
    return nullptr;
}

EBrowserWindowContainer* EBrowserWidgetContainer::brwWndContainerForKey(
    const std::string& appId) const {
    auto it = mBrwWndContainerDict.find(appId);
    return it == mBrwWndContainerDict.end() ? nullptr : it->second.get();
}

bool EBrowserWidgetContainer::isRegistered(const EBrowserWindowContainer& container) const {
    return keyOf(container).has_value();
}

// The search goes by address and not by the appId of the container's record, because a widget may
// be registered under another name than the one its record gives.
std::optional<std::string> EBrowserWidgetContainer::keyOf(
    const EBrowserWindowContainer& container) const {
    for (const auto& [appId, registered] : mBrwWndContainerDict) {
        if (registered.get() == &container) {
            return appId;
        }
    }
    return std::nullopt;
}

EBrowserWindowContainer* EBrowserWidgetContainer::addBrwWndContainer(
    const std::string& appId, std::unique_ptr<EBrowserWindowContainer> container) {
    if (!container) {
        return nullptr;
    }
    // With a taken appId the registered container stays and try_emplace leaves the argument
    // unmoved, so the rejected one is destroyed on return and the caller gets null.
    auto [it, inserted] = mBrwWndContainerDict.try_emplace(appId, std::move(container));
    return inserted ? it->second.get() : nullptr;
}

// The new container is registered but not added as a subview: it stays out of sight until
// bringToFront puts it into the tree.
EBrowserWindowContainer* EBrowserWidgetContainer::makeBrwWndContainer(
    const std::string& appId, std::shared_ptr<WWidget> widget) {
    const Rect area = bounds();
    return addBrwWndContainer(
        appId, std::make_unique<EBrowserWindowContainer>(Rect{0, 0, area.width, area.height},
                                                         meBrwCtrler, std::move(widget)));
}

// A widget that cannot load (its start page is missing or unreadable) is not started: a
// container made for it goes again at once, so the caller finds no container with its
// start page asked for.
void EBrowserWidgetContainer::startWidget(const std::string& appId, std::shared_ptr<WWidget> record,
                                          EBrowserWindowContainer* opener,
                                          WindowTransition transition, const std::string& forRet,
                                          const std::string& openerInfo) {
    // An opener that has been finished meanwhile is dropped here, and the widget then starts as if
    // nobody had opened it.
    if (opener && !isRegistered(*opener)) {
        opener = nullptr;
    }
    // For a registered appId the container keeps the record it was made with; the one passed in is
    // used only for a new container.
    if (EBrowserWindowContainer* running = brwWndContainerForKey(appId)) {
        running->startFrom(opener, transition, forRet, openerInfo);
        if (!running->startPageLoaded()) {
            // Registered but never loaded (the space widget's details set by the main
            // widget): it comes to the front once its start page has loaded.
            running->loadWidget();
            return;
        }
        if (running->resumePendingStart(*this)) {
            // Started again while its start page still loads (a second tap).
            return;
        }
        bringToFront(*running, opener, transition, kShowAgainSeconds);
        return;
    }
    EBrowserWindowContainer* container = makeBrwWndContainer(appId, std::move(record));
    if (!container) {
        return;
    }
    // The start details go in before the load, since bringForwardForLoadedPage takes the
    // transition from the container when the page arrives.
    container->startFrom(opener, transition, forRet, openerInfo);
    container->loadWidget();
    if (!container->startPageLoaded()) {
        // Nothing of it was shown or asked for: it goes at once, as if never started.
        std::unique_ptr<EBrowserWindowContainer> taken = std::move(mBrwWndContainerDict[appId]);
        mBrwWndContainerDict.erase(appId);
        taken->detachPages();
        graveyardFor(meBrwCtrler).bury(std::move(taken));
    }
}

// Answers false, changing nothing, for the root or a container that is not registered.
bool EBrowserWidgetContainer::finishWidget(EBrowserWindowContainer& container,
                                           const std::string& ret) {
    std::optional<std::string> key = keyOf(container);
    if (!key || &container == meRootBrwWndContainer) {
        return false;
    }
    EBrowserWindowContainer* opener = container.openerContainer();
    const std::optional<std::string>& function = container.openerForRet();
    // The result goes to the view now at the opener's front. With the function onRet and the
    // result ok the statement is if(onRet!=null){onRet('ok');}. An empty result calls nothing.
    if (!ret.empty() && function && !function->empty()) {
        if (EBrowserView* openerView = (opener ? opener->frontView() : nullptr)) {
            openerView->evaluateScript(
                format("if(%@!=null){%@('%@');}", *function, *function, escapeScriptString(ret)));
        }
    }
    auto it = mBrwWndContainerDict.find(*key);
    // Ownership is taken out before the erase, which would otherwise destroy the container while
    // it is still needed below.
    std::unique_ptr<EBrowserWindowContainer> taken = std::move(it->second);
    mBrwWndContainerDict.erase(it);
    // No remaining container may keep the finished one as its opener, since a later finish would
    // follow that pointer.
    for (auto& [otherId, other] : mBrwWndContainerDict) {
        other->forgetOpener(*taken);
    }
    taken->detachPages();
    EBrowserMainFrame* mainFrame = meBrwCtrler ? meBrwCtrler->meBrwMainFrm.get() : nullptr;
    // bringToFront hides the tool bar for other widgets; it returns when the opener shows the main
    // widget.
    if (showsMainWidget(opener) && mainFrame && mainFrame->meBrwToolBar) {
        mainFrame->meBrwToolBar->setHidden(false);
    }
    // The command that finished the widget came from one of its pages: the container
    // leaves the tree now and is destroyed after that command.
    graveyardFor(meBrwCtrler).bury(std::move(taken));
    // This comes after the finished container has left the tree, so the topmost one found is the
    // one the user now sees.
    if (EBrowserWindowContainer* front = aboveWindowContainer()) {
        front->evaluateInFrontView(kStateChangeToFront);
    }
    return true;
}

void EBrowserWidgetContainer::showWindowContainerOnTop(EBrowserWindowContainer& container) {
    if (container.superview() == this) {
        bringSubviewToFront(container);
    } else {
        // Only a container new to the tree is fitted to the current bounds; one already in it
        // keeps its frame and just changes its place in the order.
        container.setFrame(bounds());
        addSubview(container);
    }
}

void EBrowserWidgetContainer::bringToFront(EBrowserWindowContainer& container,
                                           EBrowserWindowContainer* previous,
                                           WindowTransition transition, double seconds,
                                           EBrowserView* page) {
    showWindowContainerOnTop(container);
    // A container without a widget record is treated like any widget other than the main one: the
    // tool bar is hidden.
    if (!container.mwWgt || container.mwWgt->wgtType != F_WWIDGET_MAINWIDGET) {
        EBrowserMainFrame* mainFrame = meBrwCtrler ? meBrwCtrler->meBrwMainFrm.get() : nullptr;
        if (mainFrame && mainFrame->meBrwToolBar && !mainFrame->meBrwToolBar->isHidden()) {
            mainFrame->meBrwToolBar->setHidden(true);
        }
    }
    BAnimition::SwapAnimationWithView(container, transition, seconds);
    if (previous) {
        previous->evaluateInFrontView(kStateChangeToBackground);
    }
    // A caller that knows which page has just loaded names it, and that page is told instead of
    // the container's front view.
    if (page) {
        page->evaluateScript(kStateChangeToFront);
    } else {
        container.evaluateInFrontView(kStateChangeToFront);
    }
}

bool EBrowserWidgetContainer::bringForwardForLoadedPage(EBrowserWindowContainer& container,
                                                        EBrowserView& page) {
    // The top container is read before the move, because afterwards it would be the new one and
    // the page going to the background would not be told.
    EBrowserWindowContainer* top = aboveWindowContainer();
    if (&container == top) {
        return false;
    }
    bringToFront(container, top, container.startTransition(), BAnimition::kDurationSeconds, &page);
    return true;
}

void EBrowserWidgetContainer::layoutWindows() {
    // This goes through the map and not the subviews, so containers still waiting for their start
    // page are laid out too.
    for (auto& [appId, container] : mBrwWndContainerDict) {
        container->layoutWindows();
    }
}

}  // namespace tessera
