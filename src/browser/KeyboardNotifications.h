#pragma once

#include <vector>

#include "platform/Geometry.h"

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

    void addListener(KeyboardListener* listener);
    void removeListener(KeyboardListener* listener);

    void postDidShow(const Rect& frameBegin);
    void postWillHide(const Rect& frameBegin);

  private:
    std::vector<KeyboardListener*> listeners_;
};

}  // namespace tessera
