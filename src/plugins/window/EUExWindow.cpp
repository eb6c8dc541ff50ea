#include "plugins/window/EUExWindow.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "browser/BAnimition.h"
#include "browser/BrowserStatements.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWidgetContainer.h"
#include "browser/EBrowserWindow.h"
#include "browser/EBrowserWindowContainer.h"
#include "browser/ViewGraveyard.h"
#include "platform/Platform.h"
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
    DeviceOrientationNotifications::shared().addListener(this);
}

// The dialogs' handles and the toast's timer are members: their answers and ticks never
// reach a plug-in that has gone.
EUExWindow::~EUExWindow() {
    DeviceOrientationNotifications::shared().removeListener(this);
    closeToast();
}

void EUExWindow::deviceOrientationChanged(int deviceOrientation) {
    orientationChanged(deviceOrientation);
}

void EUExWindow::clean() {
    closeToast();
}

void EUExWindow::callMethod(int index, const Arguments& args) {
    switch (static_cast<Method>(index)) {
        case kForward:
            forward();
            break;
        case kBack:
            back();
            break;
        case kAlert:
            alertWithTitle(args[0], args[1], args[2]);
            break;
        case kConfirm:
            confirmWithTitle(args[0], args[1], args.list(2));
            break;
        case kPrompt:
            promptWithTitle(args[0], args[1], args[2], args.list(3));
            break;
        case kActionSheet:
            actionSheetWithTitle(args[0], args[1], args.list(2));
            break;
        case kOpen:
            openWithWndName(args[0], args[1], args[2], args[3], args[4], args[5], args[6]);
            break;
        case kClose:
            closeWithAnimiId(args[0]);
            break;
        case kOpenSlibing:
            openSlibingWithType(args[0], args[1], args[2], args[3], args[4], args[5]);
            break;
        case kCloseSlibing:
            closeSlibingWithType(args[0]);
            break;
        case kShowSlibing:
            showSlibingWithType(args[0]);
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
            toastWithType(args[0], args[1], args[2], args.optional(3));
            break;
        case kCloseToast:
            closeToast();
            break;
        case kGetState:
            getState();
            break;
        case kOpenPopover:
            openPopoverWithName(args[0], args[1], args[2], args[3], args[4], args[5], args[6],
                                args[7], args[8], args[9]);
            break;
        case kClosePopover:
            closePopoverWithName(args[0]);
            break;
        case kSetPopoverFrame:
            setPopoverFrameWithName(args[0], args[1], args[2], args[3], args[4]);
            break;
        case kEvaluatePopoverScript:
            evaluatePopoverScriptWithWndName(args[0], args[1], args[2]);
            break;
        case kSetBounce:
            setBounceWithValue(args[0]);
            break;
        case kNotifyBounceEvent:
            notifyBounceEventWithType(args[0], args[1]);
            break;
        case kShowBounceView:
            showBounceViewWithType(args[0]);
            break;
        case kHiddenBounceView:
            hiddenBounceViewWithType(args[0]);
            break;
        case kResetBounceView:
            resetBounceViewWithType(args[0]);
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
    const bool obfuscated = isObfuscated(container->mwWgt);
    if (obfuscated) {
        window->addHisEntry(EBrowserHistoryEntry(*url, true));
    }
    window->meBrwView->loadPage(*url, obfuscated && (flags & 2));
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
    const bool obfuscated = isObfuscated(meBrwView->mwWgt);
    if (EBrowserWindow* window = meBrwView->meBrwWnd; obfuscated && window) {
        window->addHisEntry(EBrowserHistoryEntry(*address, true));
    }
    meBrwView->loadPage(*address, obfuscated);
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

// --- Sibling views and popovers ---------------------------------------------------------

namespace {

constexpr int kDataTypeUrl = 0;
constexpr int kDataTypeText = 1;
constexpr int kDataTypeObfuscated = 2;

void bury(EBrowserController* controller, std::unique_ptr<EBrowserView> view) {
    if (view) {
        view->clean();
        graveyardFor(controller).bury(std::move(view));
    }
}

}  // namespace

// Page addresses resolve against the calling page, and so does page text; a file of an
// obfuscated widget is deciphered with the data appended and has its own address as base.
// decryptNeedsData: whether an empty data text stops the deciphered load.
bool EUExWindow::loadByDataType(EBrowserView& view, int dataType, const std::string& url,
                                const std::string& data, bool decryptNeedsData) {
    const std::string base = meBrwView->curUrl();
    switch (dataType) {
        case kDataTypeUrl: {
            if (url.empty()) {
                return false;
            }
            std::optional<std::string> address = resolvedUrl(base, url);
            if (address) {
                view.loadWithUrl(*address);
            }
            return true;
        }
        case kDataTypeText:
            if (data.empty()) {
                return false;
            }
            view.loadWithData(data, base);
            return true;
        case kDataTypeObfuscated: {
            if (url.empty() || (decryptNeedsData && data.empty())) {
                return false;
            }
            std::optional<std::string> address = resolvedUrl(base, url);
            if (address) {
                if (std::optional<std::string> page =
                        FileEncrypt::decryptWithPath(*address, data)) {
                    view.loadWithData(*page, *address);
                }
            }
            return true;
        }
        default:
            return false;
    }
}

// 1. Only a main view opens siblings, and only with a type, a height and a data type.
// 2. An empty height follows the content (starting at 1); others are kept within 0 and
//    the window's height.
// 3-4. A new sibling spans the window at its top or bottom edge and is not shown yet.
// 5-6. Its page is loaded; a sibling opened again keeps its place but takes the new
//      height.
// 7. Whether its height follows its content is decided anew.
void EUExWindow::openSlibingWithType(const std::string& type, const std::string& dataType,
                                     const std::string& url, const std::string& data,
                                     const std::string& /*width*/, const std::string& height) {
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (meBrwView->mType != F_EBRW_VIEW_TYPE_MAIN || !window || type.empty() || dataType.empty()) {
        return;
    }
    const int slibingType = intValue(type);
    if (slibingType != F_EBRW_VIEW_TYPE_SLIBING_TOP &&
        slibingType != F_EBRW_VIEW_TYPE_SLIBING_BOTTOM) {
        return;
    }
    const double windowWidth = window->frame().width;
    const double windowHeight = window->frame().height;
    const bool followsContent = height.empty();
    double viewHeight = 1;
    if (!followsContent) {
        viewHeight = std::clamp(static_cast<double>(intValue(height)), 0.0, windowHeight);
    }
    const Rect frame{0, slibingType == F_EBRW_VIEW_TYPE_SLIBING_TOP ? 0 : windowHeight - viewHeight,
                     windowWidth, viewHeight};

    std::unique_ptr<EBrowserView>& slot = slibingType == F_EBRW_VIEW_TYPE_SLIBING_TOP
                                              ? window->meTopSlibingBrwView
                                              : window->meBottomSlibingBrwView;
    const bool existed = slot != nullptr;
    if (!existed) {
        slot = window->makeBrowserView(frame, "", slibingType);
    }
    EBrowserView& sibling = *slot;
    loadByDataType(sibling, intValue(dataType), url, data, false);
    if (existed && sibling.frame().height != viewHeight) {
        sibling.setFrame(frame);
    }
    sibling.mFlag &= ~F_EBRW_VIEW_FLAG_HEIGHT_AUTO;
    if (followsContent) {
        sibling.mFlag |= F_EBRW_VIEW_FLAG_HEIGHT_AUTO;
    }
}

void EUExWindow::addSlibing(EBrowserWindow& window, EBrowserView& sibling, int type) {
    window.addSubview(sibling);
    if (window.meBrwView) {
        window.meBrwView->evaluateScript(
            type == F_EBRW_VIEW_TYPE_SLIBING_TOP ? "window.uexOnshow(1)" : "window.uexOnshow(2)");
    }
}

// With both siblings open, the one asked for waits for the other's page: then both show
// together, the other one first.
void EUExWindow::showSlibingWithType(const std::string& type) {
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (meBrwView->mType != F_EBRW_VIEW_TYPE_MAIN || !window || type.empty()) {
        return;
    }
    const int slibingType = intValue(type);
    if (slibingType != F_EBRW_VIEW_TYPE_SLIBING_TOP &&
        slibingType != F_EBRW_VIEW_TYPE_SLIBING_BOTTOM) {
        return;
    }
    const bool top = slibingType == F_EBRW_VIEW_TYPE_SLIBING_TOP;
    EBrowserView* asked =
        top ? window->meTopSlibingBrwView.get() : window->meBottomSlibingBrwView.get();
    EBrowserView* other =
        top ? window->meBottomSlibingBrwView.get() : window->meTopSlibingBrwView.get();
    if (!asked || asked->superview() == window) {
        return;
    }
    if (other) {
        if (!(other->mFlag & F_EBRW_VIEW_FLAG_LOAD_FINISHED)) {
            return;
        }
        addSlibing(*window, *other,
                   top ? F_EBRW_VIEW_TYPE_SLIBING_BOTTOM : F_EBRW_VIEW_TYPE_SLIBING_TOP);
    }
    addSlibing(*window, *asked, slibingType);
}

void EUExWindow::closeSlibingWithType(const std::string& type) {
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (meBrwView->mType != F_EBRW_VIEW_TYPE_MAIN || !window || type.empty()) {
        return;
    }
    std::unique_ptr<EBrowserView> closed;
    switch (intValue(type)) {
        case F_EBRW_VIEW_TYPE_SLIBING_TOP:
            closed = std::move(window->meTopSlibingBrwView);
            break;
        case F_EBRW_VIEW_TYPE_SLIBING_BOTTOM:
            closed = std::move(window->meBottomSlibingBrwView);
            break;
        default:
            return;
    }
    bury(meBrwView->meBrwCtrler, std::move(closed));
}

// 1. A popover needs a name and cannot open another popover.
// 2. Its rectangle must have a size and start inside the window (edges included).
// 3. A popover of that name is reused as it is; a new one is registered with its frame
//    and font size and shows itself once its page has loaded.
// 4. A page given by the data type is loaded; an unknown data type ends here.
// 5. Without a page a shown popover comes to the front.
void EUExWindow::openPopoverWithName(const std::string& name, const std::string& dataType,
                                     const std::string& url, const std::string& data,
                                     const std::string& x, const std::string& y,
                                     const std::string& width, const std::string& height,
                                     const std::string& fontSize, const std::string& /*flag*/) {
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (name.empty() || meBrwView->mType == F_EBRW_VIEW_TYPE_POPOVER || !window) {
        return;
    }
    const int left = intValue(x);
    const int top = intValue(y);
    const int w = intValue(width);
    const int h = intValue(height);
    const int size = intValue(fontSize);
    // A rectangle without a positive size cannot show a page.
    if (w <= 0 || h <= 0 || left < 0 || left > window->frame().width || top < 0 ||
        top > window->frame().height) {
        return;
    }
    EBrowserView* popover = window->popBrwViewForKey(name);
    if (!popover) {
        std::unique_ptr<EBrowserView> made =
            window->makeBrowserView(Rect{static_cast<double>(left), static_cast<double>(top),
                                         static_cast<double>(w), static_cast<double>(h)},
                                    name, F_EBRW_VIEW_TYPE_POPOVER);
        if (size != 0) {
            made->mPageInfoDict["pFontSize"] = size;
        }
        popover = made.get();
        window->mPopoverBrwViewDict[name] = std::move(made);
    }
    if (!dataType.empty()) {
        const int kind = intValue(dataType);
        if (kind != kDataTypeUrl && kind != kDataTypeText && kind != kDataTypeObfuscated) {
            return;
        }
        if (loadByDataType(*popover, kind, url, data, true)) {
            return;
        }
    }
    if (popover->superview() == window) {
        window->bringSubviewToFront(*popover);
    }
}

// A popover may close itself: it goes once its own command has returned.
void EUExWindow::closePopoverWithName(const std::string& name) {
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (name.empty() || !window) {
        return;
    }
    bury(meBrwView->meBrwCtrler, window->removeFromPopBrwViewDict(name));
}

void EUExWindow::setPopoverFrameWithName(const std::string& name, const std::string& x,
                                         const std::string& y, const std::string& width,
                                         const std::string& height) {
    EBrowserWindow* window = meBrwView->meBrwWnd;
    EBrowserView* popover = window && !name.empty() ? window->popBrwViewForKey(name) : nullptr;
    if (!popover) {
        return;
    }
    Rect frame = popover->frame();
    for (auto [text, field] :
         {std::pair{&x, &frame.x}, std::pair{&y, &frame.y}, std::pair{&width, &frame.width},
          std::pair{&height, &frame.height}}) {
        if (!text->empty()) {
            *field = intValue(*text);
        }
    }
    if (frame != popover->frame()) {
        popover->setFrame(frame);
    }
}

void EUExWindow::evaluatePopoverScriptWithWndName(const std::string& wndName,
                                                  const std::string& popName,
                                                  const std::string& script) {
    if (popName.empty() || script.empty()) {
        return;
    }
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (!wndName.empty()) {
        EBrowserWindowContainer* container = containerOf(window);
        window = container ? container->brwWndForKey(wndName) : nullptr;
    }
    if (EBrowserView* popover = window ? window->popBrwViewForKey(popName) : nullptr) {
        popover->evaluateScript(script);
    }
}

// --- Dialogs ------------------------------------------------------------------------------

// The new dialog's holder replaces the one before; that dialog stays on screen (its handle
// is kept) until a button of it is tapped, and its answer then follows the newest kind.
void EUExWindow::showAlert(int kind, AlertRequest request, std::optional<std::string> placeholder) {
    Dialogs* dialogs = platform().dialogs;
    if (!dialogs) {
        return;
    }
    std::erase_if(mReplacedAlertViews,
                  [](const std::unique_ptr<BUIAlertView>& holder) { return holder->mAnswered; });
    if (mbAlertView) {
        if (mbAlertView->mAnswered) {
            mbAlertView.reset();
        } else {
            mReplacedAlertViews.push_back(std::move(mbAlertView));
        }
    }
    mbAlertView = std::make_unique<BUIAlertView>(kind);
    mbAlertView->mTextField = std::move(placeholder);
    BUIAlertView* holder = mbAlertView.get();
    // The handle lives in the holder, which this plug-in owns: the answer cannot outlive
    // either of them.
    holder->mAlertView =
        dialogs->showAlert(request, [this, holder](int buttonIndex, const std::string& text) {
            holder->mAnswered = true;
            alertAnswered(buttonIndex, text);
        });
}

void EUExWindow::alertAnswered(int buttonIndex, const std::string& text) {
    if (!mbAlertView) {
        return;
    }
    switch (mbAlertView->mType) {
        case BUIAlertView::kConfirm:
            jsSuccessWithName("uexWindow.cbConfirm", 0, 2, buttonIndex);
            break;
        case BUIAlertView::kPrompt: {
            nlohmann::json answer = {{"num", buttonIndex},
                                     {"value", text.empty() ? std::string("null") : text}};
            jsSuccessWithName("uexWindow.cbPrompt", 0, 1,
                              std::optional<std::string>(answer.dump(
                                  -1, ' ', false, nlohmann::json::error_handler_t::replace)));
            break;
        }
        default:
            // An alert's button only closes it.
            break;
    }
}

void EUExWindow::alertWithTitle(const std::string& title, const std::string& message,
                                const std::string& buttonLabel) {
    showAlert(BUIAlertView::kAlert, AlertRequest{title, message, {buttonLabel}}, std::nullopt);
}

void EUExWindow::confirmWithTitle(const std::string& title, const std::string& message,
                                  const std::vector<std::string>& buttonLabels) {
    showAlert(BUIAlertView::kConfirm, AlertRequest{title, message, buttonLabels}, std::nullopt);
}

// The default value is the field's placeholder: the field itself starts empty.
void EUExWindow::promptWithTitle(const std::string& title, const std::string& message,
                                 const std::string& defaultValue,
                                 const std::vector<std::string>& buttonLabels) {
    AlertRequest request{title, message, buttonLabels};
    request.hasTextField = true;
    request.textFieldPlaceholder = defaultValue;
    showAlert(BUIAlertView::kPrompt, std::move(request), defaultValue);
}

void EUExWindow::actionSheetWithTitle(const std::string& title, const std::string& cancel,
                                      const std::vector<std::string>& buttonLabels) {
    Dialogs* dialogs = platform().dialogs;
    if (!dialogs || buttonLabels.empty() || buttonLabels.size() > 5) {
        return;
    }
    mActionSheet.reset();
    // The handle is a member: the answer cannot outlive the plug-in.
    mActionSheet = dialogs->showActionSheet(
        ActionSheetRequest{title, cancel, buttonLabels}, [this](int buttonIndex) {
            jsSuccessWithName("uexWindow.cbActionSheet", 0, 2, buttonIndex);
        });
}

// --- Toasts -------------------------------------------------------------------------------

// 1. The toast before goes.
// 2-3. Position 1 to 9 (else the centre) and type.
// 4. The toast lies over the calling view's window.
// 5. A duration of at least 1 ms closes it after that time.
void EUExWindow::toastWithType(const std::string& type, const std::string& pos,
                               const std::string& msg, const std::optional<std::string>& duration) {
    closeToast();
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (!window) {
        return;
    }
    int position = intValue(pos);
    if (position < 1 || position > 9) {
        position = BToastView::kCentre;
    }
    mToastView = std::make_unique<BToastView>(
        BToastView::frameForPosition(position, window->frame().size()), intValue(type), position);
    mToastView->setMessage(msg);
    window->addSubview(*mToastView);
    const int milliseconds = duration ? intValue(*duration) : 0;
    if (milliseconds >= 1 && platform().mainLoop) {
        mToastTimer = platform().mainLoop->startTimer(std::chrono::milliseconds(milliseconds),
                                                      TimerRepeat::Once, [this] { closeToast(); });
    }
}

void EUExWindow::closeToast() {
    mToastTimer.stop();
    mToastView.reset();
}

void EUExWindow::orientationChanged(int deviceOrientation) {
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (!mToastView || !window || !meBrwView->mwWgt) {
        return;
    }
    const int bit = orientationBitOfDeviceOrientation(deviceOrientation);
    if (bit == 0 || !(meBrwView->mwWgt->orientation & bit)) {
        return;
    }
    mToastView->placeInWindowOfSize(window->frame().size());
}

// --- Pull-to-refresh ------------------------------------------------------------------------

namespace {

bool controlsBounceViews(const EBrowserView& view) {
    return view.mType == F_EBRW_VIEW_TYPE_MAIN || view.mType == F_EBRW_VIEW_TYPE_POPOVER;
}

}  // namespace

void EUExWindow::setBounceWithValue(const std::string& value) {
    if (value.empty()) {
        meBrwView->setBounces(false);
        return;
    }
    switch (intValue(value)) {
        case 0:
            meBrwView->setBounces(false);
            break;
        case 1:
            meBrwView->setBounces(true);
            break;
        default:
            break;
    }
}

// Only 0 stops an edge's events; any other value, an empty one included, starts them.
void EUExWindow::notifyBounceEventWithType(const std::string& type, const std::string& value) {
    if (type.empty()) {
        return;
    }
    int bit = 0;
    switch (intValue(type)) {
        case 0:
            bit = F_EBRW_VIEW_FLAG_TOP_BOUNCE_EVENTS;
            break;
        case 1:
            bit = F_EBRW_VIEW_FLAG_BOTTOM_BOUNCE_EVENTS;
            break;
        default:
            return;
    }
    if (!value.empty() && intValue(value) == 0) {
        meBrwView->mFlag &= ~bit;
    } else {
        meBrwView->mFlag |= bit;
    }
    meBrwView->updateScrollReporting();
}

void EUExWindow::showBounceViewWithType(const std::string& type) {
    if (!controlsBounceViews(*meBrwView) || type.empty()) {
        return;
    }
    const int edge = intValue(type);
    if (edge == 0 || edge == 1) {
        meBrwView->showBounceViewWithType(edge);
    }
}

void EUExWindow::hiddenBounceViewWithType(const std::string& type) {
    if (!controlsBounceViews(*meBrwView)) {
        return;
    }
    const int edge = type.empty() ? 0 : intValue(type);
    if (edge == 0 || edge == 1) {
        meBrwView->hideBounceViewWithType(edge);
    }
}

void EUExWindow::resetBounceViewWithType(const std::string& type) {
    if (!controlsBounceViews(*meBrwView)) {
        return;
    }
    const int edge = type.empty() ? 0 : intValue(type);
    if (edge == 0 || edge == 1) {
        meBrwView->bounceViewFinishLoadWithType(edge);
    }
}

}  // namespace tessera
