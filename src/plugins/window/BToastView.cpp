#include "plugins/window/BToastView.h"

#include "util/BUtility.h"

namespace tessera {

namespace {

// The height of the message's line and its font size.
double lineHeight() {
    return BUtility::isIpad() ? 80 : 40;
}

double fontSize() {
    return BUtility::isIpad() ? 24 : 12;
}

}  // namespace

BToastView::BToastView(const Rect& frame, int type, int pos)
    : View(frame), mPos(pos >= 1 && pos <= 9 ? pos : kCentre), mType(type) {
    if (mType != 0 && mType != 1) {
        // Unknown types show an empty, transparent box.
        return;
    }
    setBackgroundColor(Color{0, 0, 0, 0.6});
    setCornerRadius(kCornerRadius);
    if (mType == 1) {
        mIndicatorView = std::make_unique<ActivityIndicatorView>(
            Rect{0, 0, ActivityIndicatorView::kLargeSide, ActivityIndicatorView::kLargeSide},
            ActivityIndicatorView::Style::WhiteLarge);
        mIndicatorView->startAnimating();
        addSubview(*mIndicatorView);
    }
    mTextView = std::make_unique<LabelView>();
    mTextView->setTextColor(Color{1, 1, 1, 1});
    mTextView->setFontSize(fontSize());
    addSubview(*mTextView);
    layoutContent();
}

BToastView::~BToastView() = default;

Size BToastView::toastSize() {
    return BUtility::isIpad() ? Size{240, 160} : Size{120, 80};
}

Rect BToastView::frameForPosition(int pos, const Size& window) {
    if (pos < 1 || pos > 9) {
        pos = kCentre;
    }
    const Size size = toastSize();
    const int column = (pos - 1) % 3;
    const int row = (pos - 1) / 3;
    const double xs[] = {0, (window.width - size.width) / 2, window.width - size.width};
    const double ys[] = {0, (window.height - size.height) / 2, window.height - size.height};
    return Rect{xs[column], ys[row], size.width, size.height};
}

void BToastView::setMessage(const std::string& message) {
    if (mTextView) {
        mTextView->setText(message);
    }
}

void BToastView::placeInWindowOfSize(const Size& window) {
    setFrame(frameForPosition(mPos, window));
    layoutContent();
}

// The message takes one line's height: in the middle of a text toast, at the bottom of
// an activity toast, whose indicator sits centred in the space above it.
void BToastView::layoutContent() {
    const double w = frame().width;
    const double h = frame().height;
    const double line = lineHeight();
    if (mType == 0 && mTextView) {
        mTextView->setFrame(Rect{0, line / 2, w, line});
    } else if (mType == 1 && mTextView && mIndicatorView) {
        const double side = mIndicatorView->frame().width;
        mIndicatorView->setFrame(Rect{(w - side) / 2, ((h - line) - side) / 2 + 5, side, side});
        mTextView->setFrame(Rect{0, h - line, w, line});
    }
}

}  // namespace tessera
