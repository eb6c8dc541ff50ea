// The showcase's Sensors page in the real runner, its buttons pressed one after the other
// by a script loaded into the page (tests/fixtures/showcase-sensors): the position from a
// gpsd the test feeds, the accelerometer and the magnetometer of a fake IIO tree, the
// address from the loopback server's Nominatim stub, and the date picker answered through
// the automation socket.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../servers/GpsdServer.h"
#include "RunnerProcess.h"
#include "ScreenControl.h"
#include "TestFiles.h"
#include "doubles/LoopbackHttpServer.h"

namespace tessera {
namespace {

using testing::GpsdServer;

TEST(ShowcaseSensorsE2E, TheButtonsOfTheSensorsPageReachTheSystem) {
    ASSERT_TRUE(GpsdServer::available()) << "gpsd is not installed (make deps)";
    GpsdServer gpsd;
    ASSERT_TRUE(gpsd.start());
    testing::LoopbackHttpServer nominatim;
    nominatim.serve("/reverse",
                    R"({"address":{"road":"Unter den Linden","house_number":"6",)"
                    R"("city":"Berlin","state":"Berlin","country":"Deutschland"}})",
                    "application/json");
    testing::TempDir folder;
    const std::string iio = folder / "iio";
    for (const auto& [file, value] :
         std::vector<std::pair<std::string, std::string>>{{"iio:device0/in_accel_x_raw", "0"},
                                                          {"iio:device0/in_accel_y_raw", "980665"},
                                                          {"iio:device0/in_accel_z_raw", "0"},
                                                          {"iio:device0/in_accel_scale", "0.00001"},
                                                          {"iio:device1/in_magn_x_raw", "25"},
                                                          {"iio:device1/in_magn_y_raw", "-5"},
                                                          {"iio:device1/in_magn_z_raw", "40"},
                                                          {"iio:device1/in_magn_scale", "0.01"}}) {
        testing::writeFile(iio + "/" + file, value + "\n");
    }
    testing::writeFile(folder / "settings.json",
                       nlohmann::json{{"gpsd.address", gpsd.address()},
                                      {"iio.root", iio},
                                      {"geocoder.nominatimAddress", nominatim.url("")}}
                           .dump());
    const std::string socketPath = folder / "screens";
    RunnerProcess runner(
        {testBundle("showcase-sensors"), "--settings", folder / "settings.json", "--trace-bridge"},
        {{"TESSERA_DIALOG_CONTROL", socketPath}});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine("\"showcase driving\""));

    std::atomic<bool> fed = false;
    std::thread feed([&] {
        while (!fed) {
            gpsd.sendFix(52.5170365, 13.3888599);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const bool heard = runner.waitForLine("\"showcase position ");
    fed = true;
    feed.join();
    ASSERT_TRUE(heard);
    EXPECT_EQ(runner.loggedText("showcase", "position "), "position 52.517036, 13.388860");
    // Held upright (IIO: +9.81 m/s² on y): -10 on y, the phone's sign.
    ASSERT_TRUE(runner.waitForLine("\"showcase field "));
    EXPECT_EQ(runner.loggedText("showcase", "acceleration "), "acceleration 0.00, -10.00, 0.00");
    EXPECT_EQ(runner.loggedText("showcase", "field "), "field 25.00, -5.00, 40.00");
    ASSERT_TRUE(runner.waitForLine("\"showcase address "));
    EXPECT_EQ(runner.loggedText("showcase", "address "),
              "address Deutschland Berlin Berlin  Unter den Linden6");

    ASSERT_TRUE(runner.waitForLine("\"showcase date picker asked\""));
    testing::ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());
    EXPECT_EQ(control.list(), std::vector<std::string>{"选择日期\t2013-03-08\t取消\t完成"});
    // A phone's panel lies in the page: a tap beside it leaves it be.
    EXPECT_EQ(control.command("where"), "in the page");
    EXPECT_EQ(control.command("tap-outside"),
              "error the panel lies in the page: a tap beside it does nothing");
    EXPECT_EQ(control.command("press 完成"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"showcase chosen "));
    EXPECT_EQ(runner.loggedText("showcase", "chosen "), "chosen 2013-03-08 00:00:00");
    ASSERT_TRUE(runner.waitForLine("\"showcase time picker asked\""));
    EXPECT_EQ(control.list(), std::vector<std::string>{"选择时间\t08:05\t取消\t完成"});
    EXPECT_EQ(control.command("escape"), "ok");
    EXPECT_TRUE(control.list().empty());
}

}  // namespace
}  // namespace tessera
