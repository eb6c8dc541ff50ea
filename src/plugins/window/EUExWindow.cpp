#include "plugins/window/EUExWindow.h"

#include <memory>
#include <optional>

#include "browser/BAnimition.h"
#include "browser/BrowserStatements.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWidgetContainer.h"
#include "browser/EBrowserWindow.h"
#include "browser/EBrowserWindowContainer.h"
#include "browser/ViewGraveyard.h"
#include "util/BUtility.h"
#include "widget/FileEncrypt.h"
#include "widget/WWidget.h"

namespace tessera {

EUExWindow::EUExWindow(EBrowserView& view) : EUExBase(view) {
    mType = 13;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"forward", kForward, 0},
        {"back", kBack, 0},
        {"alert", kAlert, 3},
        {"confirm", kConfirm, 3},
        {"prompt", kPrompt, 4},
        {"actionSheet", kActionSheet, 3},
        {"open", kOpen, 7},
        {"close", kClose, 1},
        {"openSlibing", kOpenSlibing, 6},
        {"closeSlibing", kCloseSlibing, 1},
        {"showSlibing", kShowSlibing, 1},
        {"evaluateScript", kEvaluateScript, 3},
        {"windowForward", kWindowForward, 1},
        {"windowBack", kWindowBack, 1},
        {"loadObfuscationData", kLoadObfuscationData, 1},
        // Without a duration the toast stays until it is closed.
        {"toast", kToast, 3},
        {"closeToast", kCloseToast, 0},
        {"getState", kGetState, 0},
        {"openPopover", kOpenPopover, 10},
        {"closePopover", kClosePopover, 1},
        {"setPopoverFrame", kSetPopoverFrame, 5},
        {"evaluatePopoverScript", kEvaluatePopoverScript, 3},
        {"setBounce", kSetBounce, 1},
        {"notifyBounceEvent", kNotifyBounceEvent, 2},
        {"showBounceView", kShowBounceView, 1},
        {"hiddenBounceView", kHiddenBounceView, 1},
        {"resetBounceView", kResetBounceView, 1},
        {"getUrlQuery", kGetUrlQuery, 0},
    });
}

void EUExWindow::callMethod(int index, const Arguments& args) {
    // Dialogs, toasts, sibling views, popovers and pull-to-refresh arrive with the
    // features they belong to.
    switch (static_cast<Method>(index)) {
        case kForward:
            forward();
            break;
        case kBack:
            back();
            break;
        case kAlert:
            break;
        case kConfirm:
            break;
        case kPrompt:
            break;
        case kActionSheet:
            break;
        case kOpen:
            openWithWndName(args[0], args[1], args[2], args[3], args[4], args[5], args[6]);
            break;
        case kClose:
            closeWithAnimiId(args[0]);
            break;
        case kOpenSlibing:
            break;
        case kCloseSlibing:
            break;
        case kShowSlibing:
            break;
        case kEvaluateScript:
            evaluateScriptWithWndName(args[0], args[1], args[2]);
            break;
        case kWindowForward:
            windowForward(args[0]);
            break;
        case kWindowBack:
            windowBack(args[0]);
            break;
        case kLoadObfuscationData:
            loadObfuscationData(args[0]);
            break;
        case kToast:
            break;
        case kCloseToast:
            break;
        case kGetState:
            getState();
            break;
        case kOpenPopover:
            break;
        case kClosePopover:
            break;
        case kSetPopoverFrame:
            break;
        case kEvaluatePopoverScript:
            break;
        case kSetBounce:
            break;
        case kNotifyBounceEvent:
            break;
        case kShowBounceView:
            break;
        case kHiddenBounceView:
            break;
        case kResetBounceView:
            break;
        case kGetUrlQuery:
            urlQuery();
            break;
    }
}

namespace {

EBrowserWindowContainer* containerOf(const EBrowserWindow* window) {
    return window ? window->brwWndContainer() : nullptr;
}

bool isObfuscated(const std::shared_ptr<WWidget>& widget) {
    return widget && widget->obfuscation == 1;
}

// The page address a page passes, resolved against the calling page and made a URL; no
// value when it cannot be resolved (the calling view has no page yet).
std::optional<std::string> resolvedUrl(const std::string& base, const std::string& address) {
    std::optional<std::string> resolved =
        BUtility::makeUrl(base.empty() ? std::nullopt : std::optional<std::string>(base), address);
    if (!resolved) {
        return std::nullopt;
    }
    return BUtility::stringToUrl(*resolved);
}

// Takes the window out of the chain of windows: its neighbours link to each other.
void unlink(EBrowserWindow& window) {
    if (window.meBackWnd) {
        window.meBackWnd->meFrontWnd = window.meFrontWnd;
    }
    if (window.meFrontWnd) {
        window.meFrontWnd->meBackWnd = window.meBackWnd;
    }
}

// Windows closed outside any controller (a view built on its own) still go later.
ViewGraveyard& graveyardFor(EBrowserController* controller) {
    static ViewGraveyard* standalone = new ViewGraveyard();
    return controller ? controller->graveyard() : *standalone;
}

}  // namespace

void EUExWindow::bringWindowToFront(EBrowserWindow& window, int animiId) {
    EBrowserWindowContainer* container = containerOf(&window);
    if (!container || window.superview() != container) {
        return;
    }
    container->bringSubviewToFront(window);
    BAnimition::SwapAnimationWithView(window, animiId, BAnimition::kDurationSeconds);
    meBrwView->evaluateScript(kStateChangeToBackground);
    if (window.meBrwView) {
        window.meBrwView->evaluateScript(kStateChangeToFront);
    }
}

// 1. Read the flags; the calling page's address is the base.
// 2. Find the named window and relink it after the current one, or make a new one.
// 3. It is the current window's front window.
// 4. An OAuth window reports its pages to the calling view.
// 5. It remembers its open transition.
// 6. Without data it just comes to the front.
// 7-9. Otherwise its page is loaded (text, or an address, deciphered when asked for in
//      an obfuscated widget); it comes to the front once the page has loaded.
void EUExWindow::openWithWndName(const std::string& wndName, const std::string& dataType,
                                 const std::string& data, const std::string& animiId,
                                 const std::string& /*width*/, const std::string& /*height*/,
                                 const std::string& flag) {
    EBrowserWindow* current = meBrwView->meBrwWnd;
    EBrowserWindowContainer* container = containerOf(current);
    if (!container) {
        return;
    }
    const int flags = intValue(flag);
    const std::string base = meBrwView->curUrl();

    EBrowserWindow* window = wndName.empty() ? nullptr : container->brwWndForKey(wndName);
    if (window) {
        // A window cannot be opened from itself: it would become its own front window.
        if (window == current) {
            return;
        }
        unlink(*window);
        window->meBackWnd = current;
        window->meFrontWnd = nullptr;
    } else {
        window = container->createWindow(wndName, meBrwView->mwWgt);
        window->meBackWnd = current;
    }
    current->meFrontWnd = window;

    if (flags & 1) {
        window->mOAuthWndName = meBrwView->muexObjName;
        window->meBrwView->setScalesPageToFit(true);
    }
    window->mOpenAnimiId = intValue(animiId);

    if (data.empty()) {
        bringWindowToFront(*window, window->mOpenAnimiId);
        return;
    }
    switch (intValue(dataType)) {
        case 1:
            window->meBrwView->loadWithData(data, base);
            return;
        case 0:
            break;
        default:
            return;
    }
    std::optional<std::string> url = resolvedUrl(base, data);
    if (!url) {
        return;
    }
    if (!(flags & 4) && window->meBrwView->curUrl() == *url) {
        bringWindowToFront(*window, window->mOpenAnimiId);
        return;
    }
    if (isObfuscated(container->mwWgt)) {
        window->addHisEntry(EBrowserHistoryEntry(*url, true));
        if (flags & 2) {
            if (std::optional<std::string> page =
                    FileEncrypt::decryptWithPath(*url, std::nullopt)) {
                window->meBrwView->loadWithData(*page, *url);
            }
        } else {
            window->meBrwView->loadWithUrl(*url);
        }
    } else {
        window->meBrwView->loadWithUrl(*url);
    }
}

// 1. Only a window's own main view closes it, and never the root window.
// 2. -1 plays the reverse of the window's open transition.
// 3-4. The window leaves the chain of windows and its name.
// 5. Its pages stop.
// 6. It leaves the container with the transition; the new front page hears it is in
//    front. The window itself is destroyed once this command has returned.
void EUExWindow::closeWithAnimiId(const std::string& animiId) {
    if (meBrwView->mType != F_EBRW_VIEW_TYPE_MAIN) {
        return;
    }
    EBrowserWindow* window = meBrwView->meBrwWnd;
    EBrowserWindowContainer* container = containerOf(window);
    if (!container || window == container->meRootBrwWnd) {
        return;
    }
    int transition = intValue(animiId);
    if (!animiId.empty() && transition == -1) {
        transition = BAnimition::ReverseAnimiId(window->mOpenAnimiId);
    }
    unlink(*window);
    std::unique_ptr<EBrowserWindow> closed;
    if (!meBrwView->muexObjName.empty()) {
        closed = container->removeFromWndDict(meBrwView->muexObjName);
    }
    if (!closed) {
        closed = container->takeWindow(window);
    }
    if (!closed) {
        return;
    }
    for (EBrowserView* view : {closed->meBrwView.get(), closed->meTopSlibingBrwView.get(),
                               closed->meBottomSlibingBrwView.get()}) {
        if (view) {
            view->clean();
        }
    }
    closed->removeFromSuperview();
    BAnimition::SwapAnimationInParent(*container, transition);
    if (EBrowserWindow* top = container->aboveWindow(); top && top->meBrwView) {
        top->meBrwView->evaluateScript(kStateChangeToFront);
    }
    graveyardFor(meBrwView->meBrwCtrler).bury(std::move(closed));
}

void EUExWindow::windowForward(const std::string& animiId) {
    EBrowserWindow* current = meBrwView->meBrwWnd;
    if (current && current->meFrontWnd) {
        bringWindowToFront(*current->meFrontWnd, intValue(animiId));
    }
}

void EUExWindow::windowBack(const std::string& animiId) {
    EBrowserWindow* current = meBrwView->meBrwWnd;
    if (current && current->meBackWnd) {
        bringWindowToFront(*current->meBackWnd, intValue(animiId));
    }
}

// An obfuscated widget's windows keep their own history (their pages are loaded as
// text); every other page uses its page view's back and forward list.
void EUExWindow::forward() {
    if (meBrwView->mType != F_EBRW_VIEW_TYPE_MAIN) {
        return;
    }
    EBrowserWindow* window = meBrwView->meBrwWnd;
    EBrowserWindowContainer* container = containerOf(window);
    if (container && isObfuscated(container->mwWgt)) {
        if (window->canGoForward()) {
            window->goForward();
        }
    } else if (meBrwView->content().canGoForward()) {
        meBrwView->content().goForward();
    }
}

void EUExWindow::back() {
    if (meBrwView->mType != F_EBRW_VIEW_TYPE_MAIN) {
        return;
    }
    EBrowserWindow* window = meBrwView->meBrwWnd;
    EBrowserWindowContainer* container = containerOf(window);
    if (container && isObfuscated(container->mwWgt)) {
        if (window->canGoBack()) {
            window->goBack();
        }
    } else if (meBrwView->content().canGoBack()) {
        meBrwView->content().goBack();
    }
}

void EUExWindow::evaluateScriptWithWndName(const std::string& wndName,
                                           const std::string& slibingType,
                                           const std::string& script) {
    if (slibingType.empty() || script.empty()) {
        return;
    }
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (!wndName.empty()) {
        EBrowserWindowContainer* container = containerOf(window);
        window = container ? container->brwWndForKey(wndName) : nullptr;
    }
    if (!window) {
        return;
    }
    EBrowserView* target = nullptr;
    switch (intValue(slibingType)) {
        case F_EBRW_VIEW_TYPE_MAIN:
            target = window->meBrwView.get();
            break;
        case F_EBRW_VIEW_TYPE_SLIBING_TOP:
            target = window->meTopSlibingBrwView.get();
            break;
        case F_EBRW_VIEW_TYPE_SLIBING_BOTTOM:
            target = window->meBottomSlibingBrwView.get();
            break;
        default:
            break;
    }
    if (target) {
        target->evaluateScript(script);
    }
}

void EUExWindow::loadObfuscationData(const std::string& url) {
    if (url.empty()) {
        return;
    }
    std::optional<std::string> address = resolvedUrl(meBrwView->curUrl(), url);
    if (!address) {
        return;
    }
    if (isObfuscated(meBrwView->mwWgt)) {
        std::optional<std::string> page = FileEncrypt::decryptWithPath(*address, std::nullopt);
        if (EBrowserWindow* window = meBrwView->meBrwWnd) {
            window->addHisEntry(EBrowserHistoryEntry(*address, true));
        }
        if (page) {
            meBrwView->loadWithData(*page, *address);
        }
    } else {
        meBrwView->loadWithUrl(*address);
    }
}

void EUExWindow::getState() {
    EBrowserWindow* window = meBrwView->meBrwWnd;
    EBrowserWindowContainer* container = containerOf(window);
    if (!container || window->superview() != container) {
        return;
    }
    EBrowserController* controller = meBrwView->meBrwCtrler;
    EBrowserWidgetContainer* widgets = controller ? controller->widgetContainer() : nullptr;
    bool inFront = widgets && widgets->aboveWindowContainer() == container &&
                   container->aboveWindow() == window;
    jsSuccessWithName("uexWindow.cbGetState", 0, 2, inFront ? 0 : 1);
}

// The query as the address writes it (not decoded), without a fragment.
void EUExWindow::urlQuery() {
    std::string address = meBrwView->curUrl();
    std::string query;
    if (size_t mark = address.find('?'); mark != std::string::npos) {
        size_t end = address.find('#', mark + 1);
        query =
            address.substr(mark + 1, end == std::string::npos ? std::string::npos : end - mark - 1);
    }
    jsSuccessWithName("uexWindow.cbGetUrlQuery", 0, 0, std::optional<std::string>(query));
}

}  // namespace tessera
