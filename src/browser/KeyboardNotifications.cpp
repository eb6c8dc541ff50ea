#include "browser/KeyboardNotifications.h"

#include <algorithm>

namespace tessera {

KeyboardNotifications& KeyboardNotifications::shared() {
    static KeyboardNotifications notifications;
    return notifications;
}

void KeyboardNotifications::addListener(KeyboardListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void KeyboardNotifications::removeListener(KeyboardListener* listener) {
    std::erase(listeners_, listener);
}

// A listener may go away while it is told (its page closes its view): each one is
// looked up again before it is called.
void KeyboardNotifications::postDidShow(const Rect& frameBegin) {
    std::vector<KeyboardListener*> snapshot = listeners_;
    for (KeyboardListener* listener : snapshot) {
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
            listener->didShowKeyboard(frameBegin);
        }
    }
}

void KeyboardNotifications::postWillHide(const Rect& frameBegin) {
    std::vector<KeyboardListener*> snapshot = listeners_;
    for (KeyboardListener* listener : snapshot) {
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
            listener->didHideKeyboard(frameBegin);
        }
    }
}

}  // namespace tessera
