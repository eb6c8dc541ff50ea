#include "plugins/window/EUExWindow.h"

#include <memory>
#include <optional>

#include "browser/BAnimition.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWindow.h"
#include "browser/EBrowserWindowContainer.h"
#include "util/BUtility.h"
#include "widget/WWidget.h"

namespace tessera {

namespace {

constexpr std::string_view kCbGetState = "uexWindow.cbGetState";
constexpr std::string_view kCbGetUrlQuery = "uexWindow.cbGetUrlQuery";

}  // namespace

// Arguments the page cannot use are ignored silently: a command without all the
// arguments a method reads, or with a sibling side or an edge it does not know where the
// method needs one, runs nothing.
const MethodTable EUExWindow::kMethods = MethodTable::of<EUExWindow>({
    {"forward", 0, &EUExWindow::forward},
    {"back", 1, &EUExWindow::back},
    {"alert", 2, &EUExWindow::alertWithTitle},
    {"confirm", 3, &EUExWindow::confirmWithTitle},
    {"prompt", 4, &EUExWindow::promptWithTitle},
    {"actionSheet", 5, &EUExWindow::actionSheetWithTitle},
    {"open", 6, &EUExWindow::openWithWndName},
    {"close", 7, &EUExWindow::closeWithAnimiId},
    {"openSlibing", 8, &EUExWindow::openSlibingWithType},
    {"closeSlibing", 9, &EUExWindow::closeSlibingWithType},
    {"showSlibing", 10, &EUExWindow::showSlibingWithType},
    // Without a view type or a script nothing runs.
    {"evaluateScript", 11, &EUExWindow::evaluateScriptWithWndName},
    {"windowForward", 12, &EUExWindow::windowForward},
    {"windowBack", 13, &EUExWindow::windowBack},
    {"loadObfuscationData", 14, &EUExWindow::loadObfuscationData},
    // Without a duration the toast stays until it is closed.
    {"toast", 15, &EUExWindow::toastWithType},
    {"closeToast", 16, &EUExWindow::closeToast},
    {"getState", 17, &EUExWindow::getState},
    {"openPopover", 18, &EUExWindow::openPopoverWithName},
    {"closePopover", 19, &EUExWindow::closePopoverWithName},
    // A missing coordinate keeps the popover's, like an empty one.
    {"setPopoverFrame", 20, &EUExWindow::setPopoverFrameWithName},
    {"evaluatePopoverScript", 21, &EUExWindow::evaluatePopoverScriptWithWndName},
    {"setBounce", 22, &EUExWindow::setBounceWithValue},
    {"notifyBounceEvent", 23, &EUExWindow::notifyBounceEventWithType},
    {"showBounceView", 24, &EUExWindow::showBounceViewWithType},
    {"hiddenBounceView", 25, &EUExWindow::hiddenBounceViewWithType},
    {"resetBounceView", 26, &EUExWindow::resetBounceViewWithType},
    {"getUrlQuery", 27, &EUExWindow::urlQuery},
});

EUExWindow::EUExWindow(EBrowserView& view)
    : EUExBase(static_cast<PageChannel&>(view), kMethods),
      view_(view),
      orientationRegistration_(DeviceOrientationNotifications::shared().listen(*this)) {}

// The dialogs' handles and the toast's timer are members: their answers and ticks never
// reach a plug-in that has gone.
EUExWindow::~EUExWindow() {
    closeToast();
}

void EUExWindow::deviceOrientationChanged(int deviceOrientation) {
    orientationChanged(deviceOrientation);
}

void EUExWindow::clean() {
    closeToast();
}

namespace {

bool isObfuscated(const std::shared_ptr<WWidget>& widget) {
    return widget && widget->obfuscation == 1;
}

}  // namespace

std::optional<std::string> EUExWindow::resolvedUrl(const std::string& base,
                                                   const std::string& address) {
    std::optional<std::string> resolved =
        BUtility::makeUrl(base.empty() ? std::nullopt : std::optional<std::string>(base), address);
    if (!resolved) {
        return std::nullopt;
    }
    return BUtility::stringToUrl(*resolved);
}

// Without data the window only comes to the front; page text is loaded with the calling
// page as its base, an address is resolved against it. Width and height are not used.
void EUExWindow::openWithWndName(const std::string& wndName, int dataType, const std::string& data,
                                 WindowTransition transition, const std::string& /*width*/,
                                 const std::string& /*height*/, OpenFlags flags) {
    EBrowserWindow* current = view_.meBrwWnd;
    if (!current) {
        return;
    }
    // A window opens with an address or page text; other sources cannot be loaded.
    PageContent content;
    if (!data.empty()) {
        const std::optional<PageSource> source = pageSourceFromId(dataType);
        content = source == PageSource::Url || source == PageSource::Text
                      ? pageContent(source, data, data, FileData::MayBeEmpty, "uexWindow.open")
                      : PageContent::unreadable();
    }
    current->brwWndContainer().openWindow(view_, wndName, content, transition, flags);
}

// Only a window's own main view closes it; -1 plays the reverse of its open transition.
void EUExWindow::closeWithAnimiId(int animiId) {
    EBrowserWindow* window = view_.meBrwWnd;
    if (view_.mType != F_EBRW_VIEW_TYPE_MAIN || !window) {
        return;
    }
    const WindowTransition transition = animiId == -1
                                            ? BAnimition::Reverse(window->openTransition())
                                            : windowTransitionFromId(animiId);
    window->brwWndContainer().closeWindow(*window, transition);
}

void EUExWindow::windowForward(WindowTransition transition) {
    if (EBrowserWindow* window = view_.meBrwWnd) {
        window->windowForward(transition, view_);
    }
}

void EUExWindow::windowBack(WindowTransition transition) {
    if (EBrowserWindow* window = view_.meBrwWnd) {
        window->windowBack(transition, view_);
    }
}

// A main view outside any window moves in its own page view's list.
void EUExWindow::forward() {
    if (view_.mType != F_EBRW_VIEW_TYPE_MAIN) {
        return;
    }
    if (EBrowserWindow* window = view_.meBrwWnd) {
        window->navigateForward();
    } else if (view_.content().canGoForward()) {
        view_.content().goForward();
    }
}

void EUExWindow::back() {
    if (view_.mType != F_EBRW_VIEW_TYPE_MAIN) {
        return;
    }
    if (EBrowserWindow* window = view_.meBrwWnd) {
        window->navigateBack();
    } else if (view_.content().canGoBack()) {
        view_.content().goBack();
    }
}

void EUExWindow::evaluateScriptWithWndName(const std::string& wndName,
                                           const Filled<WindowViewKind>& slibingType,
                                           const Filled<std::string>& script) {
    if (!slibingType || !script) {
        return;
    }
    EBrowserWindow* window = view_.meBrwWnd;
    if (window && !wndName.empty()) {
        window = window->brwWndContainer().brwWndForKey(wndName);
    }
    if (!window) {
        return;
    }
    EBrowserView* target = nullptr;
    switch (*slibingType) {
        case WindowViewKind::Main:
            target = window->meBrwView.get();
            break;
        case WindowViewKind::TopSibling:
            target = window->slibingView(SiblingSide::Top);
            break;
        case WindowViewKind::BottomSibling:
            target = window->slibingView(SiblingSide::Bottom);
            break;
    }
    if (target) {
        target->evaluateScript(*script);
    }
}

void EUExWindow::loadObfuscationData(const std::string& url) {
    if (url.empty()) {
        return;
    }
    std::optional<std::string> address = resolvedUrl(view_.curUrl(), url);
    if (!address) {
        return;
    }
    const bool obfuscated = isObfuscated(view_.mwWgt);
    if (obfuscated && !mayDecipher(*address, "uexWindow.loadObfuscationData")) {
        return;
    }
    if (EBrowserWindow* window = view_.meBrwWnd; obfuscated && window) {
        window->addHisEntry(EBrowserHistoryEntry(*address, true));
    }
    view_.loadPage(*address, obfuscated);
}

void EUExWindow::getState() {
    EBrowserWindow* window = view_.meBrwWnd;
    if (!window || !window->isShown()) {
        return;
    }
    jsSuccessWithName(kCbGetState, kNoOpId, DataType::Integer, window->isInFront() ? 0 : 1);
}

// The query as the address writes it (not decoded), without a fragment.
void EUExWindow::urlQuery() {
    std::string address = view_.curUrl();
    std::string query;
    if (size_t mark = address.find('?'); mark != std::string::npos) {
        size_t end = address.find('#', mark + 1);
        query =
            address.substr(mark + 1, end == std::string::npos ? std::string::npos : end - mark - 1);
    }
    jsSuccessWithName(kCbGetUrlQuery, kNoOpId, DataType::Text, std::optional<std::string>(query));
}

}  // namespace tessera
