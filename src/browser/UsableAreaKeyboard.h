#pragma once

#include <optional>

#include "util/Geometry.h"

namespace tessera {

class KeyboardNotifications;

// Reads the on-screen keyboard from the area the shell leaves the application's window.
// A phone shell (Phosh with its on-screen keyboard, GNOME Mobile) reserves the
// keyboard's height at the bottom of the screen while the keyboard shows, so the usable
// height shrinks while the width stays; when the keyboard goes, the height comes back.
// The backend reports the usable area each time the shell gives a new one; this posts
// the keyboard notifications the bottom sibling views listen to. A new width is a new
// screen shape (the device turned, another monitor): it starts over, and a keyboard
// shown until then is reported hidden.
class UsableAreaKeyboard {
  public:
    // Smaller losses of height are panels of the shell, not a keyboard.
    static constexpr double kMinimumKeyboardHeight = 100;

    explicit UsableAreaKeyboard(KeyboardNotifications& notifications);

    // The usable area changed; interfaceLandscape says whether the interface stands in
    // a landscape orientation (the keyboard's frame is reported in portrait coordinates,
    // so its height in landscape is the frame's width).
    void usableAreaChanged(const Size& area, bool interfaceLandscape);

    bool keyboardShown() const { return shown_.has_value(); }

  private:
    void hide();

    KeyboardNotifications& notifications_;
    // The tallest usable area seen at the current width: the screen without a keyboard.
    std::optional<Size> full_;
    // The frame last reported shown, while the keyboard shows.
    std::optional<Rect> shown_;
};

}  // namespace tessera
