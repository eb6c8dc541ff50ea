#include "browser/EBrowserWindowContainer.h"

#include <algorithm>
#include <utility>

#include "browser/BAnimition.h"
#include "browser/BrowserStatements.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWindow.h"
#include "platform/Platform.h"

namespace tessera {

namespace {

constexpr const char* kRootWindowName = "root";

std::shared_ptr<WebContentGroup> makeContentGroup() {
    if (WebContentFactory* factory = platform().webContents) {
        return std::shared_ptr<WebContentGroup>(factory->createGroup());
    }
    return nullptr;
}

}  // namespace

EBrowserWindowContainer::EBrowserWindowContainer(const Rect& frame, EBrowserController* brwCtrler,
                                                 std::shared_ptr<WWidget> wgt)
    : View(frame),
      mContentGroup(makeContentGroup()),
      meBrwCtrler(brwCtrler),
      mwWgt(std::move(wgt)) {
    setFlexibleSize(true, true);
    auto root = std::make_unique<EBrowserWindow>(Rect{0, 0, frame.width, frame.height}, brwCtrler,
                                                 mwWgt, kRootWindowName, this);
    meRootBrwWnd = root.get();
    mBrwWndDict.emplace(kRootWindowName, std::move(root));
    addSubview(*meRootBrwWnd);
}

EBrowserWindowContainer::~EBrowserWindowContainer() {
    // Windows link to each other; none of them must reach a destroyed sibling while
    // they go, so the links are cut first.
    for (auto& [name, window] : mBrwWndDict) {
        window->meBackWnd = window->meFrontWnd = nullptr;
    }
    for (auto& window : mUnnamedWnds) {
        window->meBackWnd = window->meFrontWnd = nullptr;
    }
    mUnnamedWnds.clear();
    mBrwWndDict.clear();
}

EBrowserWindow* EBrowserWindowContainer::aboveWindow() const {
    const std::vector<View*>& children = subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto* window = dynamic_cast<EBrowserWindow*>(*it)) {
            return window;
        }
    }
    return nullptr;
}

EBrowserView* EBrowserWindowContainer::frontView() const {
    EBrowserWindow* window = aboveWindow();
    return window ? window->meBrwView.get() : nullptr;
}

void EBrowserWindowContainer::evaluateInFrontView(const std::string& statement) const {
    if (EBrowserView* view = frontView()) {
        view->evaluateScript(statement);
    }
}

EBrowserWindow* EBrowserWindowContainer::brwWndForKey(const std::string& name) const {
    auto it = mBrwWndDict.find(name);
    return it == mBrwWndDict.end() ? nullptr : it->second.get();
}

std::unique_ptr<EBrowserWindow> EBrowserWindowContainer::removeFromWndDict(
    const std::string& name) {
    if (name.empty() || name == kRootWindowName) {
        return nullptr;
    }
    auto it = mBrwWndDict.find(name);
    if (it == mBrwWndDict.end()) {
        return nullptr;
    }
    return takeWindow(it->second.get());
}

EBrowserWindow* EBrowserWindowContainer::createWindow(const std::string& name,
                                                      std::shared_ptr<WWidget> wgt) {
    Rect area = bounds();
    auto window = std::make_unique<EBrowserWindow>(area, meBrwCtrler, std::move(wgt), name, this);
    EBrowserWindow* raw = window.get();
    if (name.empty()) {
        mUnnamedWnds.push_back(std::move(window));
    } else {
        // A name is only ever created when it is free (callers look it up first); should
        // it be taken, the window it names stays and the new one is kept unnamed.
        auto [it, inserted] = mBrwWndDict.try_emplace(name, std::move(window));
        if (!inserted) {
            mUnnamedWnds.push_back(std::move(window));
        }
    }
    return raw;
}

std::unique_ptr<EBrowserWindow> EBrowserWindowContainer::takeWindow(EBrowserWindow* window) {
    if (!window || window == meRootBrwWnd) {
        return nullptr;
    }
    std::unique_ptr<EBrowserWindow> taken;
    for (auto it = mBrwWndDict.begin(); it != mBrwWndDict.end(); ++it) {
        if (it->second.get() == window) {
            taken = std::move(it->second);
            mBrwWndDict.erase(it);
            break;
        }
    }
    if (!taken) {
        auto it = std::find_if(mUnnamedWnds.begin(), mUnnamedWnds.end(),
                               [&](const auto& owned) { return owned.get() == window; });
        if (it == mUnnamedWnds.end()) {
            return nullptr;
        }
        taken = std::move(*it);
        mUnnamedWnds.erase(it);
    }
    // Links are plain pointers: every window that still points to this one forgets it.
    auto forget = [&](EBrowserWindow& other) {
        if (other.meBackWnd == window) {
            other.meBackWnd = nullptr;
        }
        if (other.meFrontWnd == window) {
            other.meFrontWnd = nullptr;
        }
    };
    for (auto& [name, other] : mBrwWndDict) {
        forget(*other);
    }
    for (auto& other : mUnnamedWnds) {
        forget(*other);
    }
    taken->meBackWnd = taken->meFrontWnd = nullptr;
    return taken;
}

void EBrowserWindowContainer::showWindowOnTop(EBrowserWindow& window) {
    if (window.superview() == this) {
        bringSubviewToFront(window);
    } else {
        window.setFrame(bounds());
        addSubview(window);
    }
    window.layoutSubviews();
}

void EBrowserWindowContainer::notifyLoadPageStartOfBrwView(EBrowserView* view) {
    if (view && view->meBrwWnd) {
        view->meBrwWnd->notifyLoadPageStartOfBrwView(view);
    }
}

// 1. A page of a window that is not in front brings its window to the front with the
//    window's open transition; the page that was in front goes to the background and
//    the window's page comes to the front.
// 2. The window hears of the finish in every case.
void EBrowserWindowContainer::notifyLoadPageFinishOfBrwView(EBrowserView* view) {
    EBrowserWindow* window = view ? view->meBrwWnd : nullptr;
    if (!window) {
        return;
    }
    EBrowserWindow* top = aboveWindow();
    if (window != top) {
        showWindowOnTop(*window);
        BAnimition::SwapAnimationWithView(*window, window->mOpenAnimiId,
                                          BAnimition::kDurationSeconds);
        if (top && top->meBrwView) {
            top->meBrwView->evaluateScript(kStateChangeToBackground);
        }
        if (window->meBrwView) {
            window->meBrwView->evaluateScript(kStateChangeToFront);
        }
    }
    window->notifyLoadPageFinishOfBrwView(view);
}

void EBrowserWindowContainer::notifyLoadPageErrorOfBrwView(EBrowserView* view) {
    if (view && view->meBrwWnd) {
        view->meBrwWnd->notifyLoadPageErrorOfBrwView(view);
    }
}

void EBrowserWindowContainer::layoutWindows() {
    for (auto& [name, window] : mBrwWndDict) {
        window->layoutSubviews();
    }
    for (auto& window : mUnnamedWnds) {
        window->layoutSubviews();
    }
}

bool EBrowserWindowContainer::resumePendingStart(const View& widgetContainer) {
    if (!(mFlag & F_EBRW_WNDCONTAINER_FLAG_LOADED) || superview() == &widgetContainer) {
        return false;
    }
    EBrowserView* page = meRootBrwWnd ? meRootBrwWnd->meBrwView.get() : nullptr;
    if (page && page->lastLoadFailed()) {
        page->loadWidget();
    }
    return true;
}

}  // namespace tessera
