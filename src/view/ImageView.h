#pragma once

#include <string>

#include "view/View.h"

namespace tessera {

// A view that shows a picture file (start images, tool bar buttons, arrows). The backend
// draws the file scaled to the view's bounds; an empty or unreadable path draws nothing.
class ImageView : public View {
  public:
    explicit ImageView(const Rect& frame = {}, std::string imagePath = {}) : View(frame) {
        setViewContent(ImageContent{std::move(imagePath)});
    }

    const std::string& imagePath() const { return image().imagePath; }
    void setImagePath(std::string path) {
        image().imagePath = std::move(path);
        viewContentChanged();
    }

    // The picture's turn about its centre, in half turns (1 is upside down). The backend
    // turns it to a new value over the given time.
    double rotationHalfTurns() const { return image().rotationHalfTurns; }
    double rotationSeconds() const { return image().rotationSeconds; }
    void setRotation(double halfTurns, double animationSeconds) {
        image().rotationHalfTurns = halfTurns;
        image().rotationSeconds = animationSeconds;
        viewContentChanged();
    }

  private:
    const ImageContent& image() const { return std::get<ImageContent>(viewContent()); }
    ImageContent& image() { return std::get<ImageContent>(mutableViewContent()); }
};

// A view that shows one line or a few lines of text (labels of toasts and bounce views).
class LabelView : public View {
  public:
    explicit LabelView(const Rect& frame = {}, std::string text = {}) : View(frame) {
        setViewContent(LabelContent{std::move(text)});
    }

    const std::string& text() const { return label().text; }
    void setText(std::string text) {
        label().text = std::move(text);
        viewContentChanged();
    }
    const Color& textColor() const { return label().textColor; }
    void setTextColor(const Color& color) {
        label().textColor = color;
        viewContentChanged();
    }
    double fontSize() const { return label().fontSize; }
    void setFontSize(double size) {
        label().fontSize = size;
        viewContentChanged();
    }

  private:
    const LabelContent& label() const { return std::get<LabelContent>(viewContent()); }
    LabelContent& label() { return std::get<LabelContent>(mutableViewContent()); }
};

}  // namespace tessera
