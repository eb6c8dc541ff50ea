#pragma once

#include <memory>
#include <string>

#include "view/ActivityIndicatorView.h"
#include "view/ImageView.h"
#include "view/View.h"

namespace tessera {

// A toast: a small rounded dark box with a message (type 0), with a spinning activity
// indicator above the message (type 1), or empty and transparent (any other type). It
// lies at one of nine places of a 3 x 3 grid over a window, numbered row by row from 1
// (top left) to 9 (bottom right).
class BToastView : public View {
  public:
    static constexpr double kCornerRadius = 6;
    static constexpr int kCentre = 5;

    BToastView(const Rect& frame, int type, int pos);
    ~BToastView() override;

    // 120 x 80 points on a phone, 240 x 160 on a tablet.
    static Size toastSize();
    // The toast's frame at the position in a window of the given size; positions outside
    // 1 to 9 give the centre.
    static Rect frameForPosition(int pos, const Size& window);

    void setMessage(const std::string& message);
    // Moves the toast to its position in a window of the given size and lays its content
    // out again.
    void placeInWindowOfSize(const Size& window);

    int type() const { return mType; }

    std::unique_ptr<ActivityIndicatorView> mIndicatorView;
    std::unique_ptr<LabelView> mTextView;
    int mPos = kCentre;

  private:
    void layoutContent();

    int mType = 0;
};

}  // namespace tessera
