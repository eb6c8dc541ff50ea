#include "plugins/window/EUExWindow.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "browser/BouncePullState.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWindow.h"
#include "platform/Platform.h"
#include "widget/WWidget.h"

namespace tessera {

namespace {

constexpr std::string_view kCbConfirm = "uexWindow.cbConfirm";
constexpr std::string_view kCbPrompt = "uexWindow.cbPrompt";
constexpr std::string_view kCbActionSheet = "uexWindow.cbActionSheet";

}  // namespace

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
