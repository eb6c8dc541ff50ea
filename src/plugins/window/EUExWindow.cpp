#include "plugins/window/EUExWindow.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "browser/BAnimition.h"
#include "browser/BouncePullState.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWindow.h"
#include "browser/EBrowserWindowContainer.h"
#include "platform/Platform.h"
#include "util/BUtility.h"
#include "widget/FileEncrypt.h"
#include "widget/WWidget.h"

namespace tessera {

namespace {

constexpr std::string_view kCbConfirm = "uexWindow.cbConfirm";
constexpr std::string_view kCbPrompt = "uexWindow.cbPrompt";
constexpr std::string_view kCbActionSheet = "uexWindow.cbActionSheet";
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

}  // namespace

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

// --- Sibling views and popovers ---------------------------------------------------------

// The page a sibling, popover or window is given: an address (url) resolved against the
// calling page, page text (data) with the calling page as base, or an obfuscated
// widget's file (url) deciphered with the data appended. An empty address or text is no
// page at all, and so is a file without data where the data is needed; an unknown
// source or an address that does not resolve is a page that cannot be read.
bool EUExWindow::mayDecipher(const std::string& address, std::string_view method) const {
    std::optional<std::string> file = FileEncrypt::localPathOf(address);
    return file && confineResolvedPath(*file, FileAccess::Read, method).has_value();
}

PageContent EUExWindow::pageContent(std::optional<PageSource> source, const std::string& url,
                                    const std::string& data, FileData fileData,
                                    std::string_view method) const {
    if (!source) {
        return PageContent::unreadable();
    }
    const std::string base = view_.curUrl();
    switch (*source) {
        case PageSource::Url:
            if (url.empty()) {
                return PageContent::none();
            }
            if (std::optional<std::string> address = resolvedUrl(base, url)) {
                return PageContent::address(*address);
            }
            return PageContent::unreadable();
        case PageSource::Text:
            return data.empty() ? PageContent::none() : PageContent::text(data, base);
        case PageSource::ObfuscatedFile:
            if (url.empty() || (fileData == FileData::Needed && data.empty())) {
                return PageContent::none();
            }
            if (std::optional<std::string> address = resolvedUrl(base, url)) {
                return mayDecipher(*address, method) ? PageContent::obfuscatedFile(*address, data)
                                                     : PageContent::unreadable();
            }
            return PageContent::unreadable();
    }
    return PageContent::unreadable();
}

// Only a main view opens siblings, and only with a data type. An empty height lets the
// sibling follow its page's height; an unknown data type opens the sibling without a
// page.
void EUExWindow::openSlibingWithType(SiblingSide side, const OrBlank<int>& dataType,
                                     const std::string& url, const std::string& data,
                                     const std::string& /*width*/, const OrBlank<int>& height) {
    EBrowserWindow* window = view_.meBrwWnd;
    if (view_.mType != F_EBRW_VIEW_TYPE_MAIN || !window || !dataType) {
        return;
    }
    window->openSlibing(side, height,
                        pageContent(pageSourceFromId(*dataType), url, data, FileData::MayBeEmpty,
                                    "uexWindow.openSlibing"));
}

void EUExWindow::showSlibingWithType(SiblingSide side) {
    EBrowserWindow* window = view_.meBrwWnd;
    if (view_.mType == F_EBRW_VIEW_TYPE_MAIN && window) {
        window->showSlibing(side);
    }
}

void EUExWindow::closeSlibingWithType(SiblingSide side) {
    EBrowserWindow* window = view_.meBrwWnd;
    if (view_.mType == F_EBRW_VIEW_TYPE_MAIN && window) {
        window->closeSlibing(side);
    }
}

// A popover needs a name and cannot open another popover; the window opens it (or finds
// it) at the rectangle and loads its page. The flags are not used.
void EUExWindow::openPopoverWithName(const std::string& name, const OrBlank<int>& dataType,
                                     const std::string& url, const std::string& data, int x, int y,
                                     int width, int height, int fontSize,
                                     const std::string& /*flag*/) {
    EBrowserWindow* window = view_.meBrwWnd;
    if (name.empty() || view_.mType == F_EBRW_VIEW_TYPE_POPOVER || !window) {
        return;
    }
    const Rect frame{static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                     static_cast<double>(height)};
    const PageContent page = dataType ? pageContent(pageSourceFromId(*dataType), url, data,
                                                    FileData::Needed, "uexWindow.openPopover")
                                      : PageContent::none();
    window->openPopover(name, frame, fontSize, page);
}

void EUExWindow::closePopoverWithName(const std::string& name) {
    EBrowserWindow* window = view_.meBrwWnd;
    if (name.empty() || !window) {
        return;
    }
    window->closePopover(name);
}

void EUExWindow::setPopoverFrameWithName(const std::string& name, const Filled<int>& x,
                                         const Filled<int>& y, const Filled<int>& width,
                                         const Filled<int>& height) {
    EBrowserWindow* window = view_.meBrwWnd;
    EBrowserView* popover = window && !name.empty() ? window->popBrwViewForKey(name) : nullptr;
    if (!popover) {
        return;
    }
    Rect frame = popover->frame();
    for (auto [value, field] :
         {std::pair{&x, &frame.x}, std::pair{&y, &frame.y}, std::pair{&width, &frame.width},
          std::pair{&height, &frame.height}}) {
        if (*value) {
            *field = **value;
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
    EBrowserWindow* window = view_.meBrwWnd;
    if (window && !wndName.empty()) {
        window = window->brwWndContainer().brwWndForKey(wndName);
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
            jsSuccessWithName(kCbConfirm, kNoOpId, DataType::Integer, buttonIndex);
            break;
        case BUIAlertView::kPrompt: {
            nlohmann::json answer = {{"num", buttonIndex},
                                     {"value", text.empty() ? std::string("null") : text}};
            jsSuccessWithName(kCbPrompt, kNoOpId, DataType::Json,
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
            jsSuccessWithName(kCbActionSheet, kNoOpId, DataType::Integer, buttonIndex);
        });
}

// --- Toasts -------------------------------------------------------------------------------

// 1. The toast before goes.
// 2-3. Position 1 to 9 (else the centre) and type.
// 4. The toast lies over the calling view's window.
// 5. A duration of at least 1 ms closes it after that time.
void EUExWindow::toastWithType(int type, int pos, const std::string& msg,
                               const std::optional<int>& duration) {
    closeToast();
    EBrowserWindow* window = view_.meBrwWnd;
    if (!window) {
        return;
    }
    const int position = pos >= 1 && pos <= 9 ? pos : BToastView::kCentre;
    mToastView = std::make_unique<BToastView>(
        BToastView::frameForPosition(position, window->frame().size()), type, position);
    mToastView->setMessage(msg);
    window->addSubview(*mToastView);
    const int milliseconds = duration.value_or(0);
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
    EBrowserWindow* window = view_.meBrwWnd;
    if (!mToastView || !window || !view_.mwWgt) {
        return;
    }
    const int bit = orientationBitOfDeviceOrientation(deviceOrientation);
    if (bit == 0 || !(view_.mwWgt->orientation & bit)) {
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

// 1 turns bouncing on; 0 or nothing turns it off; other values change nothing.
void EUExWindow::setBounceWithValue(int value) {
    switch (value) {
        case 0:
            view_.pullToRefresh().setBounces(false);
            break;
        case 1:
            view_.pullToRefresh().setBounces(true);
            break;
        default:
            break;
    }
}

// Only 0 stops an edge's events; any other value, an empty one included, starts them.
void EUExWindow::notifyBounceEventWithType(const OrBlank<BounceEdge>& edge,
                                           const OrBlank<int>& value) {
    if (edge) {
        view_.pullToRefresh().setEventsEnabled(*edge, value.value_or(1) != 0);
    }
}

void EUExWindow::showBounceViewWithType(const OrBlank<BounceEdge>& edge) {
    if (controlsBounceViews(view_) && edge) {
        view_.pullToRefresh().showBounceView(*edge);
    }
}

// An empty edge reads as 0, the top edge.
void EUExWindow::hiddenBounceViewWithType(BounceEdge edge) {
    if (controlsBounceViews(view_)) {
        view_.pullToRefresh().hideBounceView(edge);
    }
}

void EUExWindow::resetBounceViewWithType(BounceEdge edge) {
    if (controlsBounceViews(view_)) {
        view_.pullToRefresh().finishRefresh(edge);
    }
}

}  // namespace tessera
