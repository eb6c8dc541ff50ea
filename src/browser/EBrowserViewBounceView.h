#pragma once

#include <memory>
#include <optional>
#include <string>

#include "view/ActivityIndicatorView.h"
#include "view/ImageView.h"
#include "view/View.h"

namespace tessera {

// The pull-to-refresh header (above the content) or footer (below it) of a browser
// view: an arrow, a status text and an activity indicator that tell the user what
// letting go will do. It spans the browser view's width.
//
// Its place is kept in content coordinates (contentFrame), as for a subview of a scroll
// view; the browser view turns that into its frame for the current scroll offset, so the
// header comes into sight as the page is pulled down.
class EBrowserViewBounceView : public View {
  public:
    enum Type { kTop = 0, kBottom = 1 };
    enum Status { kReleaseToUpdate = 0, kPullToUpdate = 1, kUpdating = 2 };

    // The arrow turns over this long and fades over kArrowFadeSeconds.
    static constexpr double kArrowTurnSeconds = 0.7;
    static constexpr double kArrowFadeSeconds = 0.2;

    EBrowserViewBounceView(const Rect& contentFrame, int type);
    ~EBrowserViewBounceView() override;

    // 0 release to update (arrow flipped), 1 pull down to update, 2 updating (spinning,
    // no arrow). Other values change nothing.
    void setStatus(int status);
    int status() const { return mStatus; }

    const Rect& contentFrame() const { return mContentFrame; }
    // Moves the view in content coordinates and lays its parts out for its size.
    void setContentFrame(const Rect& contentFrame);

    // The arrow's turn in half turns: on the header it points down towards the edge
    // being pulled (1), on the footer up (0); flipping adds a half turn. The backend
    // animates changes over kArrowTurnSeconds.
    double arrowHalfTurns() const { return mArrowHalfTurns; }

    int mType = kTop;
    std::unique_ptr<LabelView> mStatusLabel;
    std::unique_ptr<ImageView> mArrowImage;
    std::unique_ptr<ActivityIndicatorView> mActivityView;
    std::unique_ptr<LabelView> mLastUpdatedLabel;
    std::optional<std::string> mLastUpdatedDate;

  private:
    void layoutParts();

    Rect mContentFrame;
    int mStatus = kPullToUpdate;
    double mArrowHalfTurns = 0;
};

}  // namespace tessera
