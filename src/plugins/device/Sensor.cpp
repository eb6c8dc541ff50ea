#include "plugins/device/Sensor.h"

#include <chrono>

#include "platform/Platform.h"
#include "plugins/device/EUExSensor.h"
#include "util/AppEnvironment.h"

namespace tessera {

namespace {

constexpr std::chrono::milliseconds kInterval{100};
constexpr double kStandardGravity = 9.80665;

// -a, without the "-0" that negating a zero gives.
float negated(double value) {
    return static_cast<float>(-value) + 0.0f;
}

}  // namespace

std::array<float, 3> phoneAcceleration(const Vector3& a) {
    return {negated(a.x / kStandardGravity), negated(a.y / kStandardGravity),
            negated(a.z / kStandardGravity)};
}

std::array<float, 3> microtesla(const Vector3& gauss) {
    return {static_cast<float>(gauss.x * 100), static_cast<float>(gauss.y * 100),
            static_cast<float>(gauss.z * 100)};
}

std::unique_ptr<Sensor::Stream> Sensor::openStream(IioKind kind) {
    auto stream = std::make_unique<Stream>();
    stream->device = IioSensor::find(AppEnvironment::current().settings().iioRoot(), kind);
    MainLoop* loop = platform().mainLoop;
    if (!stream->device || !loop) {
        return stream;
    }
    Stream* self = stream.get();
    // The timer is the stream's own: closing the sensor stops it.
    stream->timer = loop->startTimer(kInterval, TimerRepeat::Repeating, [this, self, kind] {
        std::optional<Vector3> value = self->device->read();
        if (!value) {
            // The device went away: the sensor stays open, and silent, until it is closed.
            self->timer.stop();
            return;
        }
        if (kind == IioKind::Accelerometer) {
            sendDataToJS(phoneAcceleration(*value));
        } else {
            const std::array<float, 3> field = microtesla(*value);
            euexObj.uexSensorWithType(SensorType::Magnetometer, field[0], field[1], field[2]);
        }
    });
    return stream;
}

void Sensor::openMotation() {
    if (!motionManager) {
        motionManager = openStream(IioKind::Accelerometer);
    }
}

void Sensor::openMagnetic() {
    if (!gpsManager) {
        gpsManager = openStream(IioKind::Magnetometer);
    }
}

void Sensor::sendDataToJS(const std::array<float, 3>& acceleration) {
    euexObj.uexSensorWithType(SensorType::Accelerometer, acceleration[0] * 10, acceleration[1] * 10,
                              acceleration[2] * 10);
}

}  // namespace tessera
