#pragma once

namespace tessera {

// The device's vibration motor: one short haptic pulse per call. Where the machine has no
// way to vibrate, a pulse is only written to the console.
class Vibrator {
  public:
    virtual ~Vibrator() = default;
    virtual void pulse() = 0;
};

}  // namespace tessera
