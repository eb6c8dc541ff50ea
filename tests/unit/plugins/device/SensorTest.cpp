#include "plugins/device/EUExSensor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugins/device/IioSensor.h"
#include "plugins/device/Sensor.h"
#include "PluginHarness.h"

namespace tessera {
namespace {

using testing::PluginHarness;

// A sysfs tree of IIO devices of the test's own, named by iio.root.
class FakeIio {
  public:
    FakeIio() {
        Settings settings = AppEnvironment::current().settings();
        settings.set(settings_keys::kIioRoot, root.path());
        AppEnvironment::current().setSettings(settings);
    }
    // Writes the files of a device: name -> content.
    void device(const std::string& name,
                const std::vector<std::pair<std::string, std::string>>& files) const {
        for (const auto& [file, content] : files) {
            testing::writeFile(root / (name + "/" + file), content + "\n");
        }
    }
    std::string path(const std::string& name) const { return root / name; }

    testing::TempDir root;
};

std::optional<Vector3> readFirst(const FakeIio& iio, IioKind kind) {
    auto sensor = IioSensor::find(iio.root.path(), kind);
    return sensor ? sensor->read() : std::nullopt;
}

TEST(IioSensor, ScaleOffsetAndMountMatrix) {
    testing::TestPlatform test;
    FakeIio iio;
    // Device 0 is a magnetometer only; the accelerometer is the next one, with a shared
    // scale, a per-axis one for x (which wins), an offset and a matrix that swaps x and y
    // and turns z over.
    iio.device("iio:device0", {{"in_magn_x_raw", "100"},
                               {"in_magn_y_raw", "-50"},
                               {"in_magn_z_raw", "0"},
                               {"in_magn_scale", "0.001"}});
    iio.device("iio:device1", {{"in_accel_x_raw", "10"},
                               {"in_accel_y_raw", "20"},
                               {"in_accel_z_raw", "-30"},
                               {"in_accel_scale", "0.5"},
                               {"in_accel_x_scale", "2"},
                               {"in_accel_z_offset", "2"},
                               {"in_accel_mount_matrix", "0, 1, 0; 1, 0, 0; 0, 0, -1"}});
    auto accel = readFirst(iio, IioKind::Accelerometer);
    ASSERT_TRUE(accel);
    EXPECT_DOUBLE_EQ(accel->x, 10);  // y: 20 x 0.5
    EXPECT_DOUBLE_EQ(accel->y, 20);  // x: 10 x 2
    EXPECT_DOUBLE_EQ(accel->z, 14);  // -(-30 + 2) x 0.5
    auto magn = readFirst(iio, IioKind::Magnetometer);
    ASSERT_TRUE(magn);
    EXPECT_DOUBLE_EQ(magn->x, 0.1);
    EXPECT_DOUBLE_EQ(magn->y, -0.05);

    // A damaged matrix is no matrix; a channel that goes away fails the read.
    EXPECT_FALSE(readMountMatrix("1, 0, 0; 0, 1, 0"));
    EXPECT_FALSE(readMountMatrix("1, 0, 0; 0, 1, 0; 0, 0, x"));
    EXPECT_TRUE(readMountMatrix("1,0,0;0,1,0;0,0,1"));
    auto sensor = IioSensor::find(iio.root.path(), IioKind::Accelerometer);
    ASSERT_TRUE(sensor);
    std::filesystem::remove(iio.path("iio:device1") + "/in_accel_y_raw");
    EXPECT_FALSE(sensor->read());
    // No device of a kind, and no root at all.
    std::filesystem::remove_all(iio.path("iio:device0"));
    EXPECT_FALSE(IioSensor::find(iio.root.path(), IioKind::Magnetometer));
    EXPECT_FALSE(IioSensor::find(iio.root.path() + "/none", IioKind::Accelerometer));
}

TEST(IioSensor, GravityFaceUpReadsMinusTenAndGaussBecomeMicrotesla) {
    const std::array<float, 3> faceUp = phoneAcceleration({0, 0, 9.80665});
    EXPECT_EQ(faceUp[2], -1.0f);
    // No "-0" for an axis at rest.
    EXPECT_FALSE(std::signbit(faceUp[0]));
    EXPECT_FLOAT_EQ(microtesla({0.25, -0.5, 0})[1], -50.0f);
}

class SensorPage : public ::testing::Test {
  protected:
    std::vector<std::string> after(int milliseconds) {
        harness.page().clearStatements();
        harness.platform().mainLoop.advance(std::chrono::milliseconds(milliseconds));
        std::vector<std::string> sent = harness.page().statements();
        harness.page().clearStatements();
        return sent;
    }
    PluginHarness harness{"uexSensor"};
    FakeIio iio;
};

const std::string kAccel =
    "if(uexSensor.onAccelerometerChange !=null){uexSensor.onAccelerometerChange(";
const std::string kMagnetic = "if(uexSensor.onMagneticChange !=null){uexSensor.onMagneticChange(";

TEST_F(SensorPage, TenReportsASecondInTheEventsTexts) {
    iio.device("iio:device0", {{"in_accel_x_raw", "0"},
                               {"in_accel_y_raw", "0"},
                               {"in_accel_z_raw", "980665"},
                               {"in_accel_scale", "0.00001"}});
    iio.device("iio:device1", {{"in_magn_x_raw", "25"},
                               {"in_magn_y_raw", "-5"},
                               {"in_magn_z_raw", "40"},
                               {"in_magn_scale", "0.01"}});
    // Without a rate nothing opens; a rate of any text opens.
    EXPECT_TRUE(harness.call("open", {"1"}).empty());
    EXPECT_TRUE(after(500).empty());
    harness.call("open", {"1", "fast"});
    harness.call("open", {"1", "0"});  // changes nothing
    harness.call("open", {"3", ""});
    harness.call("open", {"2", "1"});  // not a sensor
    std::vector<std::string> sent = after(100);
    EXPECT_EQ(sent, (std::vector<std::string>{kAccel + "0.000000,0.000000,-10.000000)}",
                                              kMagnetic + "25.000000,-5.000000,40.000000)}"}));
    EXPECT_EQ(after(1000).size(), 20u);

    EXPECT_TRUE(harness.call("close", {"2"}).empty());
    harness.call("close", {"3"});
    EXPECT_EQ(after(1000).size(), 10u);
    harness.call("close", {"3"});  // not open: nothing
    harness.view().meUExManager->clean();
    EXPECT_TRUE(after(1000).empty());
}

TEST_F(SensorPage, AMissingOrVanishedDeviceStaysSilentUntilClosed) {
    harness.call("open", {"1", "1"});
    EXPECT_TRUE(after(1000).empty());
    // The kept sensor makes later opens do nothing until it is closed.
    iio.device("iio:device0",
               {{"in_accel_x_raw", "1"}, {"in_accel_y_raw", "1"}, {"in_accel_z_raw", "1"}});
    harness.call("open", {"1", "1"});
    EXPECT_TRUE(after(1000).empty());
    harness.call("close", {"1"});
    harness.call("open", {"1", "1"});
    EXPECT_EQ(after(200).size(), 2u);
    std::filesystem::remove_all(iio.path("iio:device0"));
    EXPECT_TRUE(after(1000).empty());
}

}  // namespace
}  // namespace tessera
