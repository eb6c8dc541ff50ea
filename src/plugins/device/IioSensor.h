#pragma once

#include <array>
#include <optional>
#include <string>

namespace tessera {

// The two kinds of Industrial I/O devices the sensor plug-in reads.
enum class IioKind { Accelerometer, Magnetometer };

// Three axes in the device's frame.
struct Vector3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

// One IIO device as sysfs shows it (Documentation/ABI/testing/sysfs-bus-iio): a folder
// under the IIO root whose channel files hold the three axes of one kind,
// in_accel_{x,y,z}_raw or in_magn_{x,y,z}_raw. A value is (raw + offset) x scale, where
// the offset and the scale are the axis's own (in_accel_x_scale) or shared by the axes
// (in_accel_scale), an offset of 0 and a scale of 1 when there is none; the mount matrix
// (in_accel_mount_matrix or mount_matrix, three rows "a, b, c; d, e, f; g, h, i") turns
// the chip's axes into the device's. Accelerometers report m/s², magnetometers gauss.
class IioSensor {
  public:
    // The first device of that kind under the root (devices in name order), or no value.
    static std::optional<IioSensor> find(const std::string& root, IioKind kind);

    // The axes now, in the kind's unit; no value when a channel cannot be read (the
    // device went away).
    std::optional<Vector3> read() const;

    const std::string& folder() const { return folder_; }

  private:
    struct Axis {
        std::string rawPath;
        double offset = 0;
        double scale = 1;
    };

    std::string folder_;
    std::array<Axis, 3> axes_;
    std::array<std::array<double, 3>, 3> mount_ = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
};

// Reads a mount matrix text; no value unless it holds nine finite numbers in three rows.
std::optional<std::array<std::array<double, 3>, 3>> readMountMatrix(const std::string& text);

}  // namespace tessera
