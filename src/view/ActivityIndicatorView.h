#pragma once

#include "view/View.h"

namespace tessera {

// A spinning activity indicator (toasts of the activity type, pull-to-refresh views). It
// is hidden while stopped; the backend spins what it shows while the view is animating.
class ActivityIndicatorView : public View {
  public:
    using Style = ActivityIndicatorStyle;

    explicit ActivityIndicatorView(const Rect& frame = {}, Style style = Style::Gray)
        : View(frame) {
        setViewContent(ActivityIndicatorContent{style, false});
        setHidden(true);
    }

    // The side of the large indicator, in points; the others measure 20.
    static constexpr double kLargeSide = 37;
    static constexpr double kSide = 20;

    Style style() const { return indicator().style; }
    bool isAnimating() const { return indicator().animating; }
    void startAnimating() { setAnimating(true); }
    void stopAnimating() { setAnimating(false); }

  private:
    const ActivityIndicatorContent& indicator() const {
        return std::get<ActivityIndicatorContent>(viewContent());
    }

    void setAnimating(bool animating) {
        auto& content = std::get<ActivityIndicatorContent>(mutableViewContent());
        if (content.animating == animating) {
            return;
        }
        content.animating = animating;
        setHidden(!animating);
        viewContentChanged();
    }
};

}  // namespace tessera
