#pragma once

#include <string>

#include "view/View.h"

namespace tessera {

// A view that shows a picture file (start images, tool bar buttons, arrows). The backend
// draws the file scaled to the view's bounds; an empty or unreadable path draws nothing.
class ImageView : public View {
  public:
    explicit ImageView(const Rect& frame = {}, std::string imagePath = {})
        : View(frame), imagePath_(std::move(imagePath)) {}

    const std::string& imagePath() const { return imagePath_; }
    void setImagePath(std::string path) {
        imagePath_ = std::move(path);
        if (peer()) {
            peer()->contentChanged();
        }
    }

    // The picture's turn about its centre, in half turns (1 is upside down). The backend
    // turns it to a new value over the given time.
    double rotationHalfTurns() const { return rotationHalfTurns_; }
    double rotationSeconds() const { return rotationSeconds_; }
    void setRotation(double halfTurns, double animationSeconds) {
        rotationHalfTurns_ = halfTurns;
        rotationSeconds_ = animationSeconds;
        if (peer()) {
            peer()->contentChanged();
        }
    }

  private:
    std::string imagePath_;
    double rotationHalfTurns_ = 0;
    double rotationSeconds_ = 0;
};

// A view that shows one line or a few lines of text (labels of toasts and bounce views).
class LabelView : public View {
  public:
    explicit LabelView(const Rect& frame = {}, std::string text = {})
        : View(frame), text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    void setText(std::string text) {
        text_ = std::move(text);
        if (peer()) {
            peer()->contentChanged();
        }
    }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color) {
        textColor_ = color;
        if (peer()) {
            peer()->contentChanged();
        }
    }
    double fontSize() const { return fontSize_; }
    void setFontSize(double size) {
        fontSize_ = size;
        if (peer()) {
            peer()->contentChanged();
        }
    }

  private:
    std::string text_;
    Color textColor_{0, 0, 0, 1};
    double fontSize_ = 14;
};

}  // namespace tessera
