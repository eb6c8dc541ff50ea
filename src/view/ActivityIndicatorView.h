#pragma once

#include "view/View.h"

namespace tessera {

// A spinning activity indicator (toasts of the activity type, pull-to-refresh views). It
// is hidden while stopped; the backend spins what it shows while the view is animating.
class ActivityIndicatorView : public View {
  public:
    enum class Style { White, WhiteLarge, Gray };

    explicit ActivityIndicatorView(const Rect& frame = {}, Style style = Style::Gray)
        : View(frame), style_(style) {
        setHidden(true);
    }

    // The side of the large indicator, in points; the others measure 20.
    static constexpr double kLargeSide = 37;
    static constexpr double kSide = 20;

    Style style() const { return style_; }
    bool isAnimating() const { return animating_; }
    void startAnimating() { setAnimating(true); }
    void stopAnimating() { setAnimating(false); }

  private:
    void setAnimating(bool animating) {
        if (animating_ == animating) {
            return;
        }
        animating_ = animating;
        setHidden(!animating);
        if (peer()) {
            peer()->contentChanged();
        }
    }

    Style style_;
    bool animating_ = false;
};

}  // namespace tessera
