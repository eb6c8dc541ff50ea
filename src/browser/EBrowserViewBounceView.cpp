/*
 * Builds and drives the strip that appears when a page is pulled past its edge: two text lines, an
 * arrow and a spinner. The constructor creates the parts, places them and enters the pull state;
 * afterwards setContentFrame places them again and setStatus switches text, arrow and spinner
 * together. mType, set at construction, selects both the layout and the arrow's resting direction,
 * and mStatus holds the last accepted state.
 */
#include "browser/EBrowserViewBounceView.h"

#include "browser/ImageFileSize.h"
#include "util/AppEnvironment.h"

namespace tessera {

namespace {

const Color kStatusTextColor{0.43, 0.50, 0.60, 1};
constexpr double kStatusFontSize = 14;
constexpr double kLineHeight = 20;

}  // namespace

// A type other than kBottom is taken as kTop, so the later tests of mType need only two cases.
EBrowserViewBounceView::EBrowserViewBounceView(const Rect& contentFrame, int type)
    : View(contentFrame), mType(type == kBottom ? kBottom : kTop), mContentFrame(contentFrame) {
    mLastUpdatedLabel = std::make_unique<LabelView>();
    mLastUpdatedLabel->setTextColor(kStatusTextColor);
    mLastUpdatedLabel->setFontSize(kStatusFontSize);
    addSubview(*mLastUpdatedLabel);

    mStatusLabel = std::make_unique<LabelView>();
    mStatusLabel->setTextColor(kStatusTextColor);
    mStatusLabel->setFontSize(kStatusFontSize);
    addSubview(*mStatusLabel);

    // The arrow is drawn in its own size; a missing picture leaves an empty place.
    const std::string arrowPath = AppEnvironment::current().bundlePath() + "/img/blueArrow.png";
    Size arrowSize = pngImageSize(arrowPath).value_or(Size{});
    mArrowImage =
        std::make_unique<ImageView>(Rect{0, 0, arrowSize.width, arrowSize.height}, arrowPath);
    addSubview(*mArrowImage);

    mActivityView = std::make_unique<ActivityIndicatorView>(
        Rect{0, 0, ActivityIndicatorView::kSide, ActivityIndicatorView::kSide},
        ActivityIndicatorView::Style::Gray);
    addSubview(*mActivityView);

    // This reads the arrow's size and places all four parts, so it can run only once they exist.
    layoutParts();
    // The field starts as kPullToUpdate, which setStatus would take as unchanged and skip, leaving
    // the status label without its text. No status equals -1, so the first call goes through.
    mStatus = -1;
    setStatus(kPullToUpdate);
}

EBrowserViewBounceView::~EBrowserViewBounceView() = default;

void EBrowserViewBounceView::setContentFrame(const Rect& contentFrame) {
    mContentFrame = contentFrame;
    // The frame is set before layoutParts, which measures frame() and not mContentFrame.
    setFrame(contentFrame);
    layoutParts();
}

// The header keeps its parts near its bottom edge, which is the one that comes into
// sight first; the footer keeps them near its top edge.
void EBrowserViewBounceView::layoutParts() {
    const double w = frame().width;
    const double h = frame().height;
    const Size arrow = mArrowImage->frame().size();
    if (mType == kTop) {
        mLastUpdatedLabel->setFrame(Rect{0, h - 48 - kLineHeight, w, kLineHeight});
        mStatusLabel->setFrame(Rect{0, h - 48, w, kLineHeight});
        mArrowImage->setFrame(Rect{25, h - 60, arrow.width, arrow.height});
        mActivityView->setFrame(
            Rect{30, h - 38, ActivityIndicatorView::kSide, ActivityIndicatorView::kSide});
    } else {
        mStatusLabel->setFrame(Rect{0, 30, w, kLineHeight});
        mLastUpdatedLabel->setFrame(Rect{0, 30 + kLineHeight, w, kLineHeight});
        mArrowImage->setFrame(Rect{25, 20, arrow.width, arrow.height});
        mActivityView->setFrame(
            Rect{30, 18, ActivityIndicatorView::kSide, ActivityIndicatorView::kSide});
    }
}

void EBrowserViewBounceView::setStatus(int status) {
    // Called with every scroll report of a pull: an unchanged status changes nothing.
    if (status == mStatus) {
        return;
    }
    // The resting turn is 1 on the header and 0 on the footer. Release adds 1, so the arrow goes
    // from 1 to 2 or from 0 to 1.
    const double normal = mType == kTop ? 1 : 0;
    switch (status) {
        case kReleaseToUpdate:
            mStatusLabel->setText("Release to update...");
            mArrowHalfTurns = normal + 1;
            mActivityView->stopAnimating();
            mArrowImage->setHidden(false);
            break;
        case kPullToUpdate:
            mStatusLabel->setText("Pull down to update...");
            mArrowHalfTurns = normal;
            mActivityView->stopAnimating();
            mArrowImage->setHidden(false);
            break;
        case kUpdating:
            mStatusLabel->setText("Updating...");
            mArrowHalfTurns = normal;
            mActivityView->startAnimating();
            mArrowImage->setHidden(true);
            break;
        default:
            return;
    }
    // A new view shows its arrow at once; later turns are animated.
    mArrowImage->setRotation(mArrowHalfTurns, mStatus == -1 ? 0 : kArrowTurnSeconds);
    mStatus = status;
}

}  // namespace tessera
