#include "browser/UsableAreaKeyboard.h"

#include "browser/KeyboardNotifications.h"

namespace tessera {

UsableAreaKeyboard::UsableAreaKeyboard(KeyboardNotifications& notifications)
    : notifications_(notifications) {}

// 1. A new width starts over: the area is the screen without a keyboard.
// 2. An area as tall as the screen or taller: no keyboard (a taller one is the new
//    screen).
// 3. Otherwise the height lost is the keyboard's, when it is large enough to be one. A
//    keyboard that changes its height while shown is reported shown again, with its new
//    frame, as the phone does.
void UsableAreaKeyboard::usableAreaChanged(const Size& area, bool interfaceLandscape) {
    if (area.width <= 0 || area.height <= 0) {
        return;
    }
    if (!full_ || area.width != full_->width) {
        hide();
        full_ = area;
        return;
    }
    if (area.height >= full_->height) {
        hide();
        full_->height = area.height;
        return;
    }
    const double keyboard = full_->height - area.height;
    if (keyboard < kMinimumKeyboardHeight) {
        hide();
        return;
    }
    // In portrait coordinates: along the bottom edge upright, along a long side turned.
    const Rect frame = interfaceLandscape ? Rect{0, 0, keyboard, full_->width}
                                          : Rect{0, area.height, full_->width, keyboard};
    if (shown_ && *shown_ == frame) {
        return;
    }
    shown_ = frame;
    notifications_.postDidShow(frame);
}

void UsableAreaKeyboard::hide() {
    if (!shown_) {
        return;
    }
    const Rect frame = *shown_;
    shown_.reset();
    notifications_.postWillHide(frame);
}

}  // namespace tessera
