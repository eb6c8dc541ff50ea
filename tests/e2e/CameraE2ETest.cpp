// The camera, the recorder, the player and the scanner in the real runner, on GStreamer
// test sources: photos and a clip land in the widget's folders under the counter's names,
// the player plays a file and a loopback HTTP address and closes itself at the end, and
// the scanner reads the pictures put before its camera (interleaved 2 of 5 is off).
#include <glib.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "PipeWireSession.h"
#include "RunnerOnFailure.h"
#include "RunnerProcess.h"
#include "ScreenControl.h"
#include "TestFiles.h"
#include "backends/gtk/GdkPixbufImageCodec.h"
#include "backends/gtk/GstCapture.h"
#include "doubles/DBusMock.h"
#include "doubles/LoopbackHttpServer.h"

namespace tessera {
namespace {

using testing::newestStarting;
using testing::ScreenControl;
using testing::screenWhen;

// Presses a button of the camera screen once it shows (拍照 takes the photo), then waits
// for the line the page logs next, when one is given.
void pressOnCamera(ScreenControl& control, RunnerProcess& runner, const std::string& button,
                   const std::string& nextLine = "") {
    EXPECT_EQ(newestStarting(control, "拍照\t"), "拍照\t\t拍照\t取消");
    EXPECT_EQ(control.command("press " + button), "ok");
    if (!nextLine.empty()) {
        ASSERT_TRUE(runner.waitForLine("\"" + nextLine + "\""));
    }
}

// Records a clip on the recorder screen: 录制, then 停止 once the screen says it records.
void recordClip(ScreenControl& control) {
    EXPECT_EQ(newestStarting(control, "录像\t"), "录像\t\t录制\t停止\t取消");
    EXPECT_EQ(control.command("press 录制"), "ok");
    EXPECT_EQ(newestStarting(control, "录像\t录制中"), "录像\t录制中\t录制\t停止\t取消");
    EXPECT_EQ(control.command("press 停止"), "ok");
}

// The first photo of the camera bundle, which the page was given (it logs "photo PATH").
std::string firstPhoto(RunnerProcess& runner) {
    const std::string photo = runner.home() + "/Documents/apps/testcamera/photo/IMG0000.JPG";
    EXPECT_EQ(runner.loggedText("camera", "photo /"), "photo " + photo);
    return photo;
}

// The duration qtdemux reads from the movie, in nanoseconds (0 when it reads none).
gint64 movieDuration(const std::string& path) {
    gst_init(nullptr, nullptr);
    GstElement* pipeline = gst_parse_launch(
        ("filesrc location=\"" + path + "\" ! qtdemux name=d d.video_0 ! fakesink").c_str(),
        nullptr);
    if (!pipeline) {
        return 0;
    }
    gint64 duration = 0;
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    if (gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND) !=
            GST_STATE_CHANGE_FAILURE &&
        !gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration)) {
        duration = 0;
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return duration;
}

std::vector<std::string> hiddenFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (item.path().filename().string().starts_with(".")) {
            names.push_back(item.path().filename().string());
        }
    }
    return names;
}

// The camera rule: a configured source counts unless it is V4L2 without a video node that
// is the first of its device; nothing is started to find out.
TEST(CameraE2E, ACameraExistsByTheSourceAndTheVideoNodes) {
    testing::TempDir root;
    auto exists = [&](const std::string& source) {
        return gtk::GstCapture(nullptr, nullptr, {.cameraSource = source, .v4l2Root = root.path()})
            .cameraExists();
    };
    EXPECT_TRUE(exists("videotestsrc"));
    EXPECT_FALSE(exists("v4l2src"));
    testing::writeFile(root / "sys/class/video4linux/video1/index", "1\n");  // metadata node
    EXPECT_FALSE(exists(" v4l2src device=/dev/video1"));
    testing::writeFile(root / "sys/class/video4linux/video0/index", "0\n");
    EXPECT_TRUE(exists("v4l2src"));
}

TEST(CameraE2E, PhotosAClipAndThePlayerOnATestSource) {
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    testing::writeFile(
        folder / "settings.json",
        R"({"camera.source": "videotestsrc is-live=true ! )"
        R"(video/x-raw,width=320,height=240,framerate=30/1",)"
        R"( "audio.source": "audiotestsrc is-live=true", "audio.sink": "fakesink"})");
    RunnerProcess runner(
        {testBundle("camera"), "--trace-bridge", "--settings", folder / "settings.json"},
        {{"TESSERA_DIALOG_CONTROL", socketPath}});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine("\"camera photo open 1\""));
    ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());
    const std::string data = runner.home() + "/Documents/apps/testcamera";
    const std::string photos = data + "/photo";

    // Two photos: the first full frame at the source's size, then the next name.
    ASSERT_NO_FATAL_FAILURE(pressOnCamera(control, runner, "拍照", "camera photo open 2"));
    gtk::GdkPixbufImageCodec codec;
    EXPECT_EQ(codec.imageSize(firstPhoto(runner)), (ImageSize{320, 240}));
    EXPECT_EQ(testing::readFile(photos + "/photoCfg.cfg"), "0");
    ASSERT_NO_FATAL_FAILURE(pressOnCamera(control, runner, "拍照", "camera photo open cancel"));
    EXPECT_TRUE(codec.imageSize(photos + "/IMG0001.JPG").has_value());

    // 取消 (the screen over the page's "next" dialog) leaves the counter alone.
    pressOnCamera(control, runner, "取消");
    EXPECT_EQ(newestStarting(control, "next\t"), "next\tcancel\t继续");
    EXPECT_EQ(testing::readFile(photos + "/photoCfg.cfg"), "1");
    EXPECT_FALSE(std::filesystem::exists(photos + "/IMG0002.JPG"));
    EXPECT_EQ(control.command("press 继续"), "ok");

    // A photo that cannot be written beside its place: 1030105, the old file stays.
    ASSERT_TRUE(runner.waitForLine("\"camera photo open unwritable\""));
    testing::writeFile(photos + "/IMG0002.JPG", "old");
    std::filesystem::create_directory(photos + "/IMG0002.JPG.partial");
    ASSERT_NO_FATAL_FAILURE(pressOnCamera(control, runner, "拍照", "camera error 1030105"));
    EXPECT_EQ(testing::readFile(photos + "/IMG0002.JPG"), "old");

    // A clip with the counter at 42.
    ASSERT_TRUE(runner.waitForLine("\"camera record open\""));
    testing::writeFile(data + "/video/movieCfg.cfg", "42");
    recordClip(control);
    ASSERT_TRUE(runner.waitForLine("\"camera playing\""));
    const std::string clip = data + "/video/movie_0043.MOV";
    EXPECT_EQ(runner.loggedText("camera", "clip /"), "clip " + clip);
    EXPECT_GT(movieDuration(clip), 0);
    EXPECT_EQ(hiddenFiles(data + "/video"), std::vector<std::string>{});

    // The player shows the clip's address and closes itself at the end.
    GUniqueString uri(g_filename_to_uri(clip.c_str(), nullptr, nullptr));
    EXPECT_EQ(newestStarting(control, std::string(uri.get()) + "\t"),
              std::string(uri.get()) + "\t\t完成");
    EXPECT_EQ(newestStarting(control, "next\t"), "next\tplayed\t继续");
    EXPECT_EQ(control.command("press 继续"), "ok");

    // The same clip from a loopback HTTP server.
    testing::LoopbackHttpServer server;
    server.serve("/my clip.mov", testing::readFile(clip), "video/quicktime");
    ASSERT_TRUE(runner.waitForLine("\"camera asking address\""));
    EXPECT_TRUE(newestStarting(control, "address\t").starts_with("address\tweb clip"));
    EXPECT_EQ(control.command("type " + server.url("/my clip.mov")), "ok");
    EXPECT_EQ(control.command("press 播放"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"camera playing web\""));
    EXPECT_EQ(newestStarting(control, "next\t"), "next\tweb played\t继续");
    EXPECT_FALSE(server.requestsTo("/my clip.mov").empty());
    EXPECT_EQ(control.command("press 继续"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"camera done\""));
    // Both plays ended with their streams, not with an error.
    EXPECT_EQ(runner.lineIndexOf("uexVideo.open: "), RunnerProcess::npos);
}

TEST(ScannerE2E, ReadsAnEan13AndAQrCodeOnceEachButNoInterleaved2Of5) {
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    const std::string picture = folder / "code.png";
    const std::string codes = std::string(TESSERA_FIXTURES_DIR) + "/codes/";
    testing::writeFile(folder / "settings.json",
                       nlohmann::json{{"camera.source", "filesrc location=\"" + picture +
                                                            "\" ! pngdec ! imagefreeze"}}
                           .dump());
    std::filesystem::copy_file(codes + "ean13.png", picture);
    RunnerProcess runner(
        {testBundle("scanner"), "--trace-bridge", "--settings", folder / "settings.json"},
        {{"TESSERA_DIALOG_CONTROL", socketPath}});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine("\"scanner open ean13\""));
    ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());

    ASSERT_TRUE(runner.waitForLine("\"scanner code "));
    EXPECT_EQ(runner.loggedText("scanner", "code "),
              R"(code {"code":"4006381333931","type":"EAN-13"})");
    // The scanner closed itself: the page's dialog is the newest.
    EXPECT_EQ(newestStarting(control, "next\t"), "next\tean13\t继续");

    std::filesystem::copy_file(codes + "qr.png", picture,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(control.command("press 继续"), "ok");
    ASSERT_TRUE(runner.waitForLines("\"scanner code ", 2));
    EXPECT_NE(runner.lineIndexOf(R"(code {\"code\":\"Tessera \\\"QR\\\"\\\\ testsecond line\",)"
                                 R"(\"type\":\"QR-Code\"})"),
              RunnerProcess::npos);
    EXPECT_EQ(newestStarting(control, "next\t"), "next\tqr\t继续");

    std::filesystem::copy_file(codes + "i25.png", picture,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(control.command("press 继续"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"scanner open i25\""));
    EXPECT_EQ(newestStarting(control, "扫描\t"), "扫描\t\t取消");
    EXPECT_FALSE(runner.waitForLines("\"scanner code ", 3, std::chrono::seconds(3)));
    EXPECT_EQ(newestStarting(control, "扫描\t"), "扫描\t\t取消");
    EXPECT_EQ(control.command("press 取消"), "ok");
    EXPECT_EQ(newestStarting(control, "next\t"), "next\ti25\t继续");
    EXPECT_EQ(control.command("press 继续"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"scanner done\""));
}

// Without a camera the scanner says so in one line and waits for 取消, which answers
// nothing.
TEST(ScannerE2E, WithoutACameraTheScannerSaysSo) {
    if (std::filesystem::exists("/sys/class/video4linux")) {
        GTEST_SKIP() << "this machine has video devices";
    }
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    testing::writeFile(folder / "settings.json", R"({"camera.source": "v4l2src"})");
    RunnerProcess runner(
        {testBundle("scanner"), "--trace-bridge", "--settings", folder / "settings.json"},
        {{"TESSERA_DIALOG_CONTROL", socketPath}});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine("\"scanner open ean13\""));
    ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());
    EXPECT_EQ(newestStarting(control, "扫描\t"), "扫描\t没有可用的摄像头\t取消");
    EXPECT_EQ(control.command("press 取消"), "ok");
    EXPECT_EQ(newestStarting(control, "next\t"), "next\tean13\t继续");
    EXPECT_EQ(runner.lineIndexOf("\"scanner code "), RunnerProcess::npos);
}

// Without a configured source the camera is the one PipeWire offers: a daemon and session
// manager of the test's own with a camera node of PipeWire's test source, found by the
// device monitor and taken with pipewiresrc.
TEST(CameraE2E, APhotoFromAPipeWireCamera) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    testing::PipeWireSession pipewire(bus.address());
    ASSERT_TRUE(pipewire.up()) << pipewire.error();
    ASSERT_TRUE(pipewire.addCamera("tessera-test-camera")) << pipewire.error();
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    testing::writeFile(folder / "settings.json", R"({"camera.source": ""})");
    RunnerProcess::Environment environment = pipewire.variables();
    environment.emplace_back("TESSERA_DIALOG_CONTROL", socketPath);
    RunnerProcess runner(
        {testBundle("camera"), "--trace-bridge", "--settings", folder / "settings.json"},
        environment);
    testing::RunnerOnFailure showRunner(runner);
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine("\"camera photo open 1\""));
    ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());
    ASSERT_NO_FATAL_FAILURE(pressOnCamera(control, runner, "拍照", "camera photo open 2"));
    std::optional<ImageSize> size = gtk::GdkPixbufImageCodec().imageSize(firstPhoto(runner));
    EXPECT_TRUE(size && size->width > 0);
}

// Where the desktop portal offers a camera it is taken from there: a Camera portal double
// grants access and hands over a connection to the test's PipeWire, which the runner
// cannot reach by itself (its runtime folder holds no PipeWire socket).
TEST(CameraE2E, APhotoThroughTheCameraPortal) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    testing::PipeWireSession pipewire(bus.address());
    ASSERT_TRUE(pipewire.up()) << pipewire.error();
    ASSERT_TRUE(pipewire.addCamera("tessera-portal-camera")) << pipewire.error();
    testing::DBusMock portal =
        testing::DBusMock::cameraPortal(bus, pipewire.runtimeFolder() + "/pipewire-0");
    ASSERT_TRUE(portal.running()) << portal.error();
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    testing::writeFile(folder / "settings.json", R"({"camera.source": ""})");
    testing::TempDir runtime;
    RunnerProcess runner(
        {testBundle("camera"), "--trace-bridge", "--settings", folder / "settings.json"},
        {{"TESSERA_DIALOG_CONTROL", socketPath},
         {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
         {"XDG_RUNTIME_DIR", runtime.path()}});
    ASSERT_TRUE(runner.started());
    testing::RunnerOnFailure showRunner(runner);
    ASSERT_TRUE(runner.waitForLine("\"camera photo open 1\""));
    ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());
    ASSERT_NO_FATAL_FAILURE(pressOnCamera(control, runner, "拍照", "camera photo open 2"));
    EXPECT_TRUE(gtk::GdkPixbufImageCodec().imageSize(firstPhoto(runner)).has_value());
    GUniquePtr<GVariant> calls =
        bus.call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                 "org.freedesktop.DBus.Properties", "Get",
                 g_variant_new("(ss)", "org.freedesktop.portal.Camera", "Calls"));
    ASSERT_TRUE(calls);
    GVariant* value = nullptr;
    g_variant_get(calls.get(), "(v)", &value);
    // Each open asks again (the page's next step has opened the camera once more).
    EXPECT_TRUE(std::string(g_variant_get_string(value, nullptr))
                    .starts_with("AccessCamera OpenPipeWireRemote"));
    g_variant_unref(value);
}

// The showcase's Camera page with a QR picture before the camera, its buttons pressed by a
// script loaded into it (tests/fixtures/showcase-camera): the photo is shown on the page,
// a clip is recorded and played, and the code is read.
TEST(ShowcaseCameraE2E, TheButtonsOfTheCameraPageWork) {
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    testing::writeFile(
        folder / "settings.json",
        nlohmann::json{{"camera.source", "filesrc location=\"" + std::string(TESSERA_FIXTURES_DIR) +
                                             "/codes/qr.png\" ! pngdec ! imagefreeze"},
                       {"audio.sink", "fakesink"}}
            .dump());
    RunnerProcess runner(
        {testBundle("showcase-camera"), "--settings", folder / "settings.json", "--trace-bridge"},
        {{"TESSERA_DIALOG_CONTROL", socketPath}});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine("\"showcase photo asked\""));
    ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());
    ASSERT_NO_FATAL_FAILURE(pressOnCamera(control, runner, "拍照", "showcase record asked"));
    // The picture at its own size: 33 modules of 6 pixels (the code and its margin).
    EXPECT_EQ(runner.loggedText("showcase", "photo shown"), "photo shown 198x198");
    recordClip(control);
    ASSERT_TRUE(runner.waitForLine("\"showcase scan asked\""));
    ASSERT_TRUE(runner.waitForLine("\"showcase code shown "));
    EXPECT_EQ(runner.loggedText("showcase", "code shown"),
              "code shown QR-Code: Tessera \"QR\"\\ testsecond line");
    // The player and the scanner have closed themselves.
    EXPECT_EQ(screenWhen(control, [](const auto& screens) { return screens.empty(); }), "");
    EXPECT_EQ(runner.lineIndexOf("uexVideo.open: "), RunnerProcess::npos);
}

}  // namespace
}  // namespace tessera
