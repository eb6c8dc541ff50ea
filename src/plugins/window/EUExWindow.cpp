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

// The edge a page names: 0 the top, 1 the bottom.
std::optional<BounceEdge> bounceEdgeFromId(int id) {
    switch (id) {
        case 0:
            return BounceEdge::Top;
        case 1:
            return BounceEdge::Bottom;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Without data the window only comes to the front; page text is loaded with the calling
// page as its base, an address is resolved against it. Width and height are not used.
void EUExWindow::openWithWndName(const std::string& wndName, const std::string& dataType,
                                 const std::string& data, const std::string& animiId,
                                 const std::string& /*width*/, const std::string& /*height*/,
                                 const std::string& flag) {
    EBrowserWindow* current = meBrwView->meBrwWnd;
    if (!current) {
        return;
    }
    WindowContent content;
    if (!data.empty()) {
        const std::string base = meBrwView->curUrl();
        const std::optional<PageSource> source = pageSourceFromId(intValue(dataType));
        if (source == PageSource::Text) {
            content = WindowContent{WindowContent::Kind::Text, data, base};
        } else if (std::optional<std::string> url =
                       source == PageSource::Url ? resolvedUrl(base, data) : std::nullopt) {
            content = WindowContent{WindowContent::Kind::Address, *url, {}};
        } else {
            content = WindowContent{WindowContent::Kind::Unreadable, {}, {}};
        }
    }
    current->brwWndContainer().openWindow(*meBrwView, wndName, content,
                                          windowTransitionFromId(intValue(animiId)),
                                          openFlagsFromSum(intValue(flag)));
}

// Only a window's own main view closes it; -1 plays the reverse of its open transition.
void EUExWindow::closeWithAnimiId(const std::string& animiId) {
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (meBrwView->mType != F_EBRW_VIEW_TYPE_MAIN || !window) {
        return;
    }
    const int id = intValue(animiId);
    const WindowTransition transition = !animiId.empty() && id == -1
                                            ? BAnimition::Reverse(window->openTransition())
                                            : windowTransitionFromId(id);
    window->brwWndContainer().closeWindow(*window, transition);
}

void EUExWindow::windowForward(const std::string& animiId) {
    if (EBrowserWindow* window = meBrwView->meBrwWnd) {
        window->windowForward(windowTransitionFromId(intValue(animiId)), *meBrwView);
    }
}

void EUExWindow::windowBack(const std::string& animiId) {
    if (EBrowserWindow* window = meBrwView->meBrwWnd) {
        window->windowBack(windowTransitionFromId(intValue(animiId)), *meBrwView);
    }
}

// A main view outside any window moves in its own page view's list.
void EUExWindow::forward() {
    if (meBrwView->mType != F_EBRW_VIEW_TYPE_MAIN) {
        return;
    }
    if (EBrowserWindow* window = meBrwView->meBrwWnd) {
        window->navigateForward();
    } else if (meBrwView->content().canGoForward()) {
        meBrwView->content().goForward();
    }
}

void EUExWindow::back() {
    if (meBrwView->mType != F_EBRW_VIEW_TYPE_MAIN) {
        return;
    }
    if (EBrowserWindow* window = meBrwView->meBrwWnd) {
        window->navigateBack();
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
    if (window && !wndName.empty()) {
        window = window->brwWndContainer().brwWndForKey(wndName);
    }
    if (!window) {
        return;
    }
    const int type = intValue(slibingType);
    EBrowserView* target = nullptr;
    if (type == F_EBRW_VIEW_TYPE_MAIN) {
        target = window->meBrwView.get();
    } else if (std::optional<SiblingSide> side = siblingSideFromId(type)) {
        target = window->slibingView(*side);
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
    if (!window || !window->isShown()) {
        return;
    }
    jsSuccessWithName("uexWindow.cbGetState", 0, 2, window->isInFront() ? 0 : 1);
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

// Page addresses resolve against the calling page, and so does page text; a file of an
// obfuscated widget is deciphered with the data appended and has its own address as base.
// decryptNeedsData: whether an empty data text stops the deciphered load. False when no
// page was given (nothing was loaded).
bool EUExWindow::loadByDataType(EBrowserView& view, std::optional<PageSource> source,
                                const std::string& url, const std::string& data,
                                bool decryptNeedsData) {
    const std::string base = meBrwView->curUrl();
    if (!source) {
        return false;
    }
    switch (*source) {
        case PageSource::Url: {
            if (url.empty()) {
                return false;
            }
            if (std::optional<std::string> address = resolvedUrl(base, url)) {
                view.loadWithUrl(*address);
            }
            return true;
        }
        case PageSource::Text:
            if (data.empty()) {
                return false;
            }
            view.loadWithData(data, base);
            return true;
        case PageSource::ObfuscatedFile: {
            if (url.empty() || (decryptNeedsData && data.empty())) {
                return false;
            }
            if (std::optional<std::string> address = resolvedUrl(base, url)) {
                if (std::optional<std::string> page =
                        FileEncrypt::decryptWithPath(*address, data)) {
                    view.loadWithData(*page, *address);
                }
            }
            return true;
        }
    }
    return false;
}

// Only a main view opens siblings, and only with a type, a height and a data type. An
// empty height lets the sibling follow its page's height.
void EUExWindow::openSlibingWithType(const std::string& type, const std::string& dataType,
                                     const std::string& url, const std::string& data,
                                     const std::string& /*width*/, const std::string& height) {
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (meBrwView->mType != F_EBRW_VIEW_TYPE_MAIN || !window || type.empty() || dataType.empty()) {
        return;
    }
    const std::optional<SiblingSide> side = siblingSideFromId(intValue(type));
    if (!side) {
        return;
    }
    EBrowserView& sibling = window->openSlibing(
        *side, height.empty() ? std::nullopt : std::optional<int>(intValue(height)));
    loadByDataType(sibling, pageSourceFromId(intValue(dataType)), url, data, false);
}

void EUExWindow::showSlibingWithType(const std::string& type) {
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (meBrwView->mType != F_EBRW_VIEW_TYPE_MAIN || !window || type.empty()) {
        return;
    }
    if (std::optional<SiblingSide> side = siblingSideFromId(intValue(type))) {
        window->showSlibing(*side);
    }
}

void EUExWindow::closeSlibingWithType(const std::string& type) {
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (meBrwView->mType != F_EBRW_VIEW_TYPE_MAIN || !window || type.empty()) {
        return;
    }
    if (std::optional<SiblingSide> side = siblingSideFromId(intValue(type))) {
        window->closeSlibing(*side);
    }
}

// 1. A popover needs a name and cannot open another popover.
// 2. The window opens it (or finds it) at the rectangle.
// 3. A page given by the data type is loaded; an unknown data type ends here.
// 4. Without a page a shown popover comes to the front. The flags are not used.
void EUExWindow::openPopoverWithName(const std::string& name, const std::string& dataType,
                                     const std::string& url, const std::string& data,
                                     const std::string& x, const std::string& y,
                                     const std::string& width, const std::string& height,
                                     const std::string& fontSize, const std::string& /*flag*/) {
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (name.empty() || meBrwView->mType == F_EBRW_VIEW_TYPE_POPOVER || !window) {
        return;
    }
    const Rect frame{static_cast<double>(intValue(x)), static_cast<double>(intValue(y)),
                     static_cast<double>(intValue(width)), static_cast<double>(intValue(height))};
    EBrowserView* popover = window->openPopover(name, frame, intValue(fontSize));
    if (!popover) {
        return;
    }
    if (!dataType.empty()) {
        const std::optional<PageSource> source = pageSourceFromId(intValue(dataType));
        if (!source) {
            return;
        }
        if (loadByDataType(*popover, source, url, data, true)) {
            return;
        }
    }
    window->bringPopoverToFront(*popover);
}

void EUExWindow::closePopoverWithName(const std::string& name) {
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (name.empty() || !window) {
        return;
    }
    window->closePopover(name);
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

// 1 turns bouncing on; 0 or nothing turns it off; other values change nothing.
void EUExWindow::setBounceWithValue(const std::string& value) {
    if (value.empty()) {
        meBrwView->pullToRefresh().setBounces(false);
        return;
    }
    switch (intValue(value)) {
        case 0:
            meBrwView->pullToRefresh().setBounces(false);
            break;
        case 1:
            meBrwView->pullToRefresh().setBounces(true);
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
    if (std::optional<BounceEdge> edge = bounceEdgeFromId(intValue(type))) {
        meBrwView->pullToRefresh().setEventsEnabled(*edge, value.empty() || intValue(value) != 0);
    }
}

void EUExWindow::showBounceViewWithType(const std::string& type) {
    if (!controlsBounceViews(*meBrwView) || type.empty()) {
        return;
    }
    if (std::optional<BounceEdge> edge = bounceEdgeFromId(intValue(type))) {
        meBrwView->pullToRefresh().showBounceView(*edge);
    }
}

// An empty type names the top edge.
void EUExWindow::hiddenBounceViewWithType(const std::string& type) {
    if (!controlsBounceViews(*meBrwView)) {
        return;
    }
    if (std::optional<BounceEdge> edge = bounceEdgeFromId(type.empty() ? 0 : intValue(type))) {
        meBrwView->pullToRefresh().hideBounceView(*edge);
    }
}

void EUExWindow::resetBounceViewWithType(const std::string& type) {
    if (!controlsBounceViews(*meBrwView)) {
        return;
    }
    if (std::optional<BounceEdge> edge = bounceEdgeFromId(type.empty() ? 0 : intValue(type))) {
        meBrwView->pullToRefresh().finishRefresh(*edge);
    }
}

}  // namespace tessera
