#include "browser/KeyboardNotifications.h"

namespace tessera {

// Built at the first call and shared by all callers, so a post reaches listeners that were added
// elsewhere.
KeyboardNotifications& KeyboardNotifications::shared() {
    static KeyboardNotifications notifications;
    return notifications;
}

void KeyboardNotifications::addListener(KeyboardListener* listener) {
    listeners_.insert(listener);
}

void KeyboardNotifications::removeListener(KeyboardListener* listener) {
    listeners_.remove(listener);
}

void KeyboardNotifications::postDidShow(const Rect& frameBegin) {
    listeners_.forEach([&](KeyboardListener& listener) { listener.didShowKeyboard(frameBegin); });
}

void KeyboardNotifications::postWillHide(const Rect& frameBegin) {
    listeners_.forEach([&](KeyboardListener& listener) { listener.didHideKeyboard(frameBegin); });
}

DeviceOrientationNotifications& DeviceOrientationNotifications::shared() {
    static DeviceOrientationNotifications notifications;
    return notifications;
}

void DeviceOrientationNotifications::postDidChange(int deviceOrientation) {
    listeners_.forEach([&](DeviceOrientationListener& listener) {
        listener.deviceOrientationChanged(deviceOrientation);
    });
}

}  // namespace tessera
