#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bridge/EUExBase.h"

namespace tessera {

class Sensor;

// The sensor types pages name in open and close.
enum class SensorType { Accelerometer = 1, Magnetometer = 3 };

// The script object uexSensor: streams the accelerometer and the magnetometer of the
// machine (its IIO devices, see Sensor) to the page as events. Each page has sensors of
// its own; nothing is ever reported as an error.
class EUExSensor : public EUExBase {
  public:
    explicit EUExSensor(PageChannel& page);
    ~EUExSensor() override;
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::MainLoop};

    // Both arguments must be there; the rate is not used otherwise (the sensors are read
    // every 0.1 s).
    void openWithType(const std::optional<int>& type, const std::optional<std::string>& rate);
    void close(const std::optional<int>& type);
    // Closes both sensors.
    void clean() override;

    // The event of one report, every value through single precision with six decimals.
    void uexSensorWithType(SensorType type, float x, float y, float z);

    std::unique_ptr<Sensor> sensorObj;
};

}  // namespace tessera
