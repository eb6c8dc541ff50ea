/*
 * Routes a page's sensor calls to one Sensor object and its readings back as events. The type
 * number picks the sensor in openWithType and close, and the same enum picks the event name on the
 * way back in uexSensorWithType. The Sensor is built with the plug-in and kept by clean, which
 * only closes the sensors, so a later open can use sensorObj without a null test.
 */
#include "plugins/device/EUExSensor.h"

#include "plugins/device/Sensor.h"

namespace tessera {

namespace {
constexpr std::string_view kOnAccelerometerChange = "uexSensor.onAccelerometerChange";
constexpr std::string_view kOnMagneticChange = "uexSensor.onMagneticChange";
}  // namespace

const MethodTable EUExSensor::kMethods = MethodTable::of<EUExSensor>({
    {"open", 0, &EUExSensor::openWithType},
    {"close", 1, &EUExSensor::close},
});

EUExSensor::EUExSensor(PageChannel& page)
    : EUExBase(page, kMethods), sensorObj(std::make_unique<Sensor>(*this)) {}

EUExSensor::~EUExSensor() = default;

void EUExSensor::openWithType(const std::optional<int>& type,
                              const std::optional<std::string>& rate) {
    if (!type || !rate) {
        return;
    }
    // A type other than 1 or 3, such as 2, matches neither branch and is ignored without an
    // answer.
    if (*type == static_cast<int>(SensorType::Accelerometer)) {
        sensorObj->openMotation();
    } else if (*type == static_cast<int>(SensorType::Magnetometer)) {
        sensorObj->openMagnetic();
    }
}

void EUExSensor::close(const std::optional<int>& type) {
    if (!type) {
        return;
    }
    if (*type == static_cast<int>(SensorType::Accelerometer)) {
        sensorObj->closeAccelerSensor();
    } else if (*type == static_cast<int>(SensorType::Magnetometer)) {
        sensorObj->closeMagneticSensor();
    }
}

void EUExSensor::clean() {
    sensorObj->closeAllSensor();
}

void EUExSensor::uexSensorWithType(SensorType type, float x, float y, float z) {
    fireEvent(
        type == SensorType::Accelerometer ? kOnAccelerometerChange : kOnMagneticChange,
        {ScriptValue::sixDecimals(x), ScriptValue::sixDecimals(y), ScriptValue::sixDecimals(z)},
        NullTest::Spaced);
}

}  // namespace tessera
