/*
 * Keeps a widget's windows in two stores, a map for the named ones and a list for the rest, and
 * shows them as subviews whose order decides which is in front. A new window is owned at once but
 * is no subview until it is shown. Opening links a window after its opener and lets it load; when
 * its main page has loaded, the window comes forward. Closing joins the neighbours, takes the
 * window out of its store, stops its pages and hands it to the graveyard, in that order.
 */
#include "browser/EBrowserWindowContainer.h"

#include <algorithm>
#include <utility>

#include "browser/BrowserStatements.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWindow.h"
#include "platform/Platform.h"

namespace tessera {

namespace {

// The root window sits in the same map as the other named windows, so opening a window named
// "root" finds it instead of making a second one.
constexpr const char* kRootWindowName = "root";

std::shared_ptr<WebContentGroup> makeContentGroup() {
    if (WebContentFactory* factory = platform().webContents) {
        return std::shared_ptr<WebContentGroup>(factory->createGroup());
    }
    return nullptr;
}

}  // namespace

// makeRootWindow already reads meBrwCtrler and mwWgt and fills mBrwWndDict, so these must stay
// declared before meRootBrwWnd: members are initialised in the order of their declaration, not of
// this list.
EBrowserWindowContainer::EBrowserWindowContainer(const Rect& frame, EBrowserController* brwCtrler,
                                                 std::shared_ptr<WWidget> wgt)
    : View(frame),
      mContentGroup(makeContentGroup()),
      meBrwCtrler(brwCtrler),
      mwWgt(std::move(wgt)),
      meRootBrwWnd(makeRootWindow(frame)) {
    setFlexibleSize(true, true);
    addSubview(*meRootBrwWnd);
}

EBrowserWindow* EBrowserWindowContainer::makeRootWindow(const Rect& frame) {
    // The window is placed in the container's own coordinates: a container at {10, 20, 320, 460}
    // gets a root window at {0, 0, 320, 460}.
    auto root = std::make_unique<EBrowserWindow>(Rect{0, 0, frame.width, frame.height}, meBrwCtrler,
                                                 mwWgt, kRootWindowName, *this);
    EBrowserWindow* raw = root.get();
    mBrwWndDict.emplace(kRootWindowName, std::move(root));
    return raw;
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
    // Clearing both stores here destroys the windows while the container's members still exist;
    // each window was given a reference to the container.
    mUnnamedWnds.clear();
    mBrwWndDict.clear();
}

EBrowserWindow* EBrowserWindowContainer::aboveWindow() const {
    const std::vector<View*>& children = subviews();
    // Walks backwards because the last subview is the topmost; subviews that are not windows are
    // skipped.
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

bool EBrowserWindowContainer::owns(const EBrowserWindow& window) const {
    // Finding the name is not enough: a window whose name was already taken is kept in the list,
    // while its name leads to another window. The address decides.
    auto it = mBrwWndDict.find(window.name());
    if (it != mBrwWndDict.end() && it->second.get() == &window) {
        return true;
    }
    return std::any_of(mUnnamedWnds.begin(), mUnnamedWnds.end(),
                       [&](const auto& owned) { return owned.get() == &window; });
}

EBrowserWindow* EBrowserWindowContainer::createWindow(const std::string& name,
                                                      std::shared_ptr<WWidget> wgt) {
    auto window =
        std::make_unique<EBrowserWindow>(bounds(), meBrwCtrler, std::move(wgt), name, *this);
    EBrowserWindow* raw = window.get();
    if (name.empty()) {
        mUnnamedWnds.push_back(std::move(window));
    } else {
        // A name is only ever created when it is free (callers look it up first); should
        // it be taken, the window it names stays and the new one is kept unnamed.
        auto [it, inserted] = mBrwWndDict.try_emplace(name, std::move(window));
        // try_emplace leaves its argument unmoved when the key exists, so `window` still owns the
        // new object here; plain emplace does not promise that.
        if (!inserted) {
            mUnnamedWnds.push_back(std::move(window));
        }
    }
    return raw;
}

std::unique_ptr<EBrowserWindow> EBrowserWindowContainer::takeWindow(EBrowserWindow& window) {
    if (&window == meRootBrwWnd) {
        return nullptr;
    }
    std::unique_ptr<EBrowserWindow> taken;
    for (auto it = mBrwWndDict.begin(); it != mBrwWndDict.end(); ++it) {
        if (it->second.get() == &window) {
            taken = std::move(it->second);
            mBrwWndDict.erase(it);
            break;
        }
    }
    if (!taken) {
        auto it = std::find_if(mUnnamedWnds.begin(), mUnnamedWnds.end(),
                               [&](const auto& owned) { return owned.get() == &window; });
        if (it == mUnnamedWnds.end()) {
            return nullptr;
        }
        taken = std::move(*it);
        mUnnamedWnds.erase(it);
    }
    // Links are plain pointers: every window that still points to this one forgets it.
    auto forget = [&](EBrowserWindow& other) {
        if (other.meBackWnd == &window) {
            other.meBackWnd = nullptr;
        }
        if (other.meFrontWnd == &window) {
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

// In a chain A, B, C, unlinking B makes C the front window of A and A the back window of C. B
// keeps its own two links, so the caller has to overwrite or clear them.
void EBrowserWindowContainer::unlink(EBrowserWindow& window) {
    if (window.meBackWnd) {
        window.meBackWnd->meFrontWnd = window.meFrontWnd;
    }
    if (window.meFrontWnd) {
        window.meFrontWnd->meBackWnd = window.meBackWnd;
    }
}

EBrowserWindow* EBrowserWindowContainer::openWindow(EBrowserView& opener, const std::string& name,
                                                    const PageContent& content,
                                                    WindowTransition transition, OpenFlags flags) {
    EBrowserWindow* current = opener.meBrwWnd;
    if (!current || !owns(*current)) {
        return nullptr;
    }
    EBrowserWindow* window = name.empty() ? nullptr : brwWndForKey(name);
    if (window) {
        // A window cannot be opened from itself: it would become its own front window.
        if (window == current) {
            return nullptr;
        }
        // Has to run before the links below are set, since it finds the old neighbours through
        // them.
        unlink(*window);
        window->meBackWnd = current;
        window->meFrontWnd = nullptr;
    } else {
        window = createWindow(name, opener.mwWgt);
        window->meBackWnd = current;
    }
    current->meFrontWnd = window;

    const bool pageComing = window->openFrom(opener, content, transition, flags);
    // A named window stays even without a page, because a later open can still find it by its
    // name.
    if (name.empty() && !pageComing && !window->isShown()) {
        std::unique_ptr<EBrowserWindow> unreachable = takeWindow(*window);
        unreachable->detachPages();
        graveyardFor(meBrwCtrler).bury(std::move(unreachable));
        return nullptr;
    }
    return window;
}

void EBrowserWindowContainer::closeWindow(EBrowserWindow& window, WindowTransition transition) {
    // These are the cases in which takeWindow answers null, so `closed` can be used below without
    // a check.
    if (&window == meRootBrwWnd || !owns(window)) {
        return;
    }
    // Comes before takeWindow, which clears the very links through which the neighbours are
    // joined.
    unlink(window);
    std::unique_ptr<EBrowserWindow> closed = takeWindow(window);
    closed->detachPages();
    // The window must be out of the subviews before aboveWindow is asked, or it could itself be
    // taken for the window now in front.
    closed->removeFromSuperview();
    BAnimition::SwapAnimationInParent(*this, transition);
    if (EBrowserWindow* top = aboveWindow()) {
        top->meBrwView->evaluateScript(kStateChangeToFront);
    }
    // Burying comes last: `window` refers to the object that `closed` owns, and ownership is given
    // up here.
    graveyardFor(meBrwCtrler).bury(std::move(closed));
}

void EBrowserWindowContainer::bringWindowToFront(EBrowserWindow& window,
                                                 WindowTransition transition,
                                                 EBrowserView& leaving) {
    if (window.superview() != this) {
        return;
    }
    bringSubviewToFront(window);
    BAnimition::SwapAnimationWithView(window, transition, BAnimition::kDurationSeconds);
    leaving.evaluateScript(kStateChangeToBackground);
    window.meBrwView->evaluateScript(kStateChangeToFront);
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

void EBrowserWindowContainer::bringForwardForLoadedPage(EBrowserWindow& window) {
    // Remembered before the order changes: afterwards aboveWindow would answer the window itself,
    // and the page that was in front could not be told.
    EBrowserWindow* top = aboveWindow();
    if (&window == top) {
        return;
    }
    showWindowOnTop(window);
    BAnimition::SwapAnimationWithView(window, window.openTransition(),
                                      BAnimition::kDurationSeconds);
    if (top) {
        top->meBrwView->evaluateScript(kStateChangeToBackground);
    }
    window.meBrwView->evaluateScript(kStateChangeToFront);
}

void EBrowserWindowContainer::layoutWindows() {
    for (auto& [name, window] : mBrwWndDict) {
        window->layoutSubviews();
    }
    for (auto& window : mUnnamedWnds) {
        window->layoutSubviews();
    }
}

// --- The widget -----------------------------------------------------------------------------

void EBrowserWindowContainer::loadWidget() {
    meRootBrwWnd->meBrwView->loadWidget();
}

// True means the start is still pending and the caller has nothing to show yet. If the start page
// was asked for, the container is not in widgetContainer and the last load failed, the page is
// loaded again and the answer is still true; a load that has not failed is left to finish.
bool EBrowserWindowContainer::resumePendingStart(const View& widgetContainer) {
    if (!mStartPageLoaded || superview() == &widgetContainer) {
        return false;
    }
    EBrowserView& page = *meRootBrwWnd->meBrwView;
    if (page.lastLoadFailed()) {
        page.loadWidget();
    }
    return true;
}

void EBrowserWindowContainer::startFrom(EBrowserWindowContainer* opener,
                                        WindowTransition transition, std::string forRet,
                                        std::string info) {
    meOpenerContainer = opener;
    mStartAnimiId = transition;
    mOpenerForRet = std::move(forRet);
    mOpenerInfo = std::move(info);
}

void EBrowserWindowContainer::setSpaceDetails(std::optional<WindowTransition> transition,
                                              std::optional<std::string> forRet, std::string info) {
    // With neither a transition nor a function given, a start set to call "done" still calls
    // "done" with the same transition, and just the information changes.
    if (transition) {
        mStartAnimiId = *transition;
    }
    if (forRet) {
        mOpenerForRet = std::move(forRet);
    }
    mOpenerInfo = std::move(info);
}

void EBrowserWindowContainer::forgetOpener(const EBrowserWindowContainer& gone) {
    // The address is compared because another container may have become the opener since; that
    // newer link must survive.
    if (meOpenerContainer == &gone) {
        meOpenerContainer = nullptr;
    }
}

void EBrowserWindowContainer::detachPages() {
    for (auto& [name, window] : mBrwWndDict) {
        window->detachPages();
    }
    for (auto& window : mUnnamedWnds) {
        window->detachPages();
    }
}

}  // namespace tessera
