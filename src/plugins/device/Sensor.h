#pragma once

#include <array>
#include <memory>
#include <optional>

#include "platform/MainLoop.h"
#include "plugins/device/IioSensor.h"

namespace tessera {

class EUExSensor;

// The sensors of one page: the accelerometer and the magnetometer, each read from its
// IIO device (under the setting iio.root) every 0.1 s on the main loop while it is open.
//
// Units and signs as pages expect them: the accelerometer in tenths of g with the
// phone's signs, so a device lying face up reports z = -10 (IIO reports the reaction to
// gravity, +9.81 m/s² on z face up; every axis is divided by 9.80665, negated and
// multiplied by 10). The magnetometer in microtesla (IIO's gauss x 100), unscaled.
class Sensor {
  public:
    explicit Sensor(EUExSensor& euexObj) : euexObj(euexObj) {}  // initSensorWithUExObj:

    void openMotation();
    void openMagnetic();
    void closeAccelerSensor() { motionManager.reset(); }
    void closeMagneticSensor() { gpsManager.reset(); }
    void closeAllSensor() {
        closeAccelerSensor();
        closeMagneticSensor();
    }
    // Sends one accelerometer report (x, y, z in g, the phone's signs) to the page.
    void sendDataToJS(const std::array<float, 3>& acceleration);

    // An open sensor: its device (none when the machine has none, which keeps the
    // sensor open and silent until it is closed) and the timer that reads it.
    struct Stream {
        std::optional<IioSensor> device;
        Timer timer;
    };

    std::unique_ptr<Stream> motionManager;
    EUExSensor& euexObj;
    std::unique_ptr<Stream> gpsManager;

  private:
    std::unique_ptr<Stream> openStream(IioKind kind);
};

// Acceleration of an IIO accelerometer (m/s², chip signs turned to the device's) in g with
// the phone's signs.
std::array<float, 3> phoneAcceleration(const Vector3& metresPerSecondSquared);
// Field of an IIO magnetometer (gauss) in microtesla.
std::array<float, 3> microtesla(const Vector3& gauss);

}  // namespace tessera
