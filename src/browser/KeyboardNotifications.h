#pragma once

#include "util/Geometry.h"
#include "util/ListenerList.h"

namespace tessera {

// Told when the on-screen keyboard appears and when it is about to go.
class KeyboardListener {
  public:
    virtual ~KeyboardListener() = default;
    // frameBegin is the keyboard's frame at the start of its animation, in portrait
    // screen coordinates.
    virtual void didShowKeyboard(const Rect& frameBegin) = 0;
    virtual void didHideKeyboard(const Rect& frameBegin) = 0;
};

// The keyboard notifications of the application. The backend posts what the input
// method reports (tests post directly); views that move out of the keyboard's way
// listen.
class KeyboardNotifications {
  public:
    static KeyboardNotifications& shared();

    // Tells the listener until the registration goes.
    [[nodiscard]] Registration listen(KeyboardListener& listener) {
        return listeners_.add(&listener);
    }
    // The unscoped form.
    void addListener(KeyboardListener* listener);
    void removeListener(KeyboardListener* listener);

    void postDidShow(const Rect& frameBegin);
    void postWillHide(const Rect& frameBegin);

  private:
    ListenerList<KeyboardListener> listeners_;
};

// Told when the device turns (a value of the device-orientation codes, 1 to 4).
class DeviceOrientationListener {
  public:
    virtual ~DeviceOrientationListener() = default;
    virtual void deviceOrientationChanged(int deviceOrientation) = 0;
};

// The device-orientation notifications of the application; the controller posts one
// after every turn it follows.
class DeviceOrientationNotifications {
  public:
    static DeviceOrientationNotifications& shared();

    [[nodiscard]] Registration listen(DeviceOrientationListener& listener) {
        return listeners_.add(&listener);
    }
    void addListener(DeviceOrientationListener* listener) { listeners_.insert(listener); }
    void removeListener(DeviceOrientationListener* listener) { listeners_.remove(listener); }
    void postDidChange(int deviceOrientation);

  private:
    ListenerList<DeviceOrientationListener> listeners_;
};

}  // namespace tessera
