#include "browser/EBrowserWidgetContainer.h"

#include <utility>

#include "browser/BAnimition.h"
#include "browser/BrowserStatements.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserMainFrame.h"
#include "browser/EBrowserToolBar.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWindow.h"
#include "browser/EBrowserWindowContainer.h"
#include "widget/WWidget.h"
#include "widget/WWidgetMgr.h"

namespace tessera {

namespace {

// The window container a view's page belongs to: the owner of the view's window.
EBrowserWindowContainer* containerOf(const EBrowserView* view) {
    return view && view->meBrwWnd ? view->meBrwWnd->brwWndContainer() : nullptr;
}

}  // namespace

EBrowserWidgetContainer::EBrowserWidgetContainer(const Rect& frame, EBrowserController* brwCtrler)
    : View(frame), meBrwCtrler(brwCtrler) {
    setFlexibleSize(true, true);
    std::shared_ptr<WWidget> mainWidget;
    if (brwCtrler && brwCtrler->mwWgtMgr) {
        mainWidget = brwCtrler->mwWgtMgr->mainWidget();
    }
    auto root = std::make_unique<EBrowserWindowContainer>(Rect{0, 0, frame.width, frame.height},
                                                          brwCtrler, mainWidget);
    meRootBrwWndContainer = root.get();
    // Without a main widget (its configuration is missing) the container still exists,
    // under an appId no page can name.
    std::string appId = mainWidget && mainWidget->appId ? *mainWidget->appId : std::string();
    mBrwWndContainerDict.emplace(appId, std::move(root));
    addSubview(*meRootBrwWndContainer);
}

EBrowserWidgetContainer::~EBrowserWidgetContainer() {
    for (auto& [appId, container] : mBrwWndContainerDict) {
        container->meOpenerContainer = nullptr;
    }
    mBrwWndContainerDict.clear();
}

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

EBrowserWindowContainer* EBrowserWidgetContainer::addBrwWndContainer(
    const std::string& appId, std::unique_ptr<EBrowserWindowContainer> container) {
    if (!container) {
        return nullptr;
    }
    auto [it, inserted] = mBrwWndContainerDict.try_emplace(appId, std::move(container));
    return inserted ? it->second.get() : nullptr;
}

std::unique_ptr<EBrowserWindowContainer> EBrowserWidgetContainer::removeBrwWndContainer(
    const std::string& appId) {
    auto it = mBrwWndContainerDict.find(appId);
    if (it == mBrwWndContainerDict.end() || it->second.get() == meRootBrwWndContainer) {
        return nullptr;
    }
    std::unique_ptr<EBrowserWindowContainer> taken = std::move(it->second);
    mBrwWndContainerDict.erase(it);
    for (auto& [otherId, other] : mBrwWndContainerDict) {
        if (other->meOpenerContainer == taken.get()) {
            other->meOpenerContainer = nullptr;
        }
    }
    return taken;
}

void EBrowserWidgetContainer::showWindowContainerOnTop(EBrowserWindowContainer& container) {
    if (container.superview() == this) {
        bringSubviewToFront(container);
    } else {
        container.setFrame(bounds());
        addSubview(container);
    }
}

void EBrowserWidgetContainer::notifyLoadPageStartOfBrwView(EBrowserView* view) {
    if (EBrowserWindowContainer* container = containerOf(view)) {
        container->notifyLoadPageStartOfBrwView(view);
    }
}

// 1. A page of the widget in front (or of no widget) is the front widget's matter.
// 2. Otherwise its widget comes to the front,
// 3. the tool bar goes when that widget is not the main widget,
// 4. with the widget's start transition,
// 5. the page that was in front goes to the background
// 6. and the page that finished comes to the front. It goes no further.
void EBrowserWidgetContainer::notifyLoadPageFinishOfBrwView(EBrowserView* view) {
    EBrowserWindowContainer* container = containerOf(view);
    EBrowserWindowContainer* top = aboveWindowContainer();
    if (!container || container == top) {
        if (top) {
            top->notifyLoadPageFinishOfBrwView(view);
        }
        return;
    }
    bringToFront(*container, top, container->mStartAnimiId, BAnimition::kDurationSeconds, view);
}

void EBrowserWidgetContainer::bringToFront(EBrowserWindowContainer& container,
                                           EBrowserWindowContainer* previous, int animationId,
                                           double seconds, EBrowserView* page) {
    showWindowContainerOnTop(container);
    if (!container.mwWgt || container.mwWgt->wgtType != F_WWIDGET_MAINWIDGET) {
        EBrowserMainFrame* mainFrame = meBrwCtrler ? meBrwCtrler->meBrwMainFrm.get() : nullptr;
        if (mainFrame && mainFrame->meBrwToolBar && !mainFrame->meBrwToolBar->isHidden()) {
            mainFrame->meBrwToolBar->setHidden(true);
        }
    }
    BAnimition::SwapAnimationWithView(container, animationId, seconds);
    if (previous) {
        previous->evaluateInFrontView(kStateChangeToBackground);
    }
    if (page) {
        page->evaluateScript(kStateChangeToFront);
    } else {
        container.evaluateInFrontView(kStateChangeToFront);
    }
}

void EBrowserWidgetContainer::notifyLoadPageErrorOfBrwView(EBrowserView* view) {
    if (EBrowserWindowContainer* container = containerOf(view)) {
        container->notifyLoadPageErrorOfBrwView(view);
    }
}

void EBrowserWidgetContainer::layoutWindows() {
    for (auto& [appId, container] : mBrwWndContainerDict) {
        container->layoutWindows();
    }
}

}  // namespace tessera
