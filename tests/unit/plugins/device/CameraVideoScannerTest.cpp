/*
 * Runs the camera, video, device and scanner plug-ins against a scripted capture port and checks
 * the statements they send to the page and the files they leave in the widget's folder. A test
 * calls a script method through the harness, then plays the user by telling the capture double to
 * take, keep, cancel, fail or scan, and reads the page's statements. Photos and clips are named
 * from a counter file in their own folder, so tests write that file to reach a chosen name. Where
 * only the user's step matters, the page's statements are cleared just before it.
 */
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "backends/gtk/GdkPixbufImageCodec.h"
#include "doubles/CaptureDoubles.h"
#include "plugins/device/EUExScanner.h"
#include "plugins/device/MediaNames.h"
#include "plugins/device/MediaPlayer.h"
#include "PluginHarness.h"
#include "util/GLibPtr.h"
#include "widget/WWidget.h"

namespace tessera {
namespace {

using testing::errorStatement;
using testing::PluginHarness;
using testing::readFile;
using testing::textCallback;
using testing::writeFile;
using Statements = std::vector<std::string>;

// The id becomes the folder name that dataFolder() spells out as apps/w1, so the two must change
// together.
std::shared_ptr<WWidget> widgetOfKind(int kind) {
    auto widget = std::make_shared<WWidget>();
    widget->appId = "w1";
    widget->wgtType = kind;
    return widget;
}

// Two limits meet here: the counter goes on within 64 bits, but a name has room for four digits
// only. So "12000" still counts to 12001, while its name falls back to the one for 0; a negative
// counter such as -4 falls back the same way.
TEST(MediaNames, CounterTable) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const struct {
        std::optional<std::string> text;
        int64_t next;
        std::string name;
    } cases[] = {
        {std::nullopt, 0, "IMG0000.JPG"},  // no counter file yet
        {"0", 1, "IMG0001.JPG"},
        {" 42\n", 43, "IMG0043.JPG"},
        {"998", 999, "IMG0999.JPG"},
        {"9998", 9999, "IMG9999.JPG"},
        {"9999", 0, "IMG0000.JPG"},       // wraps
        {"12000", 12001, "IMG0000.JPG"},  // out of range: the name without a number
        {"-5", -4, "IMG0000.JPG"},
        {"abc", 1, "IMG0001.JPG"},  // reads as 0, like atoi
        {"", 1, "IMG0001.JPG"},
        {"99999999999999999999999", kMax, "IMG0000.JPG"},  // beyond 64 bits: no overflow
        {"2147483647", 2147483648, "IMG0000.JPG"},         // beyond the integer range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(no file)"));
        EXPECT_EQ(nextCounter(c.text), c.next);
        // The name is built from the expected counter, not from what nextCounter() returned, so a
        // fault in one function does not show as a failure of the other.
        EXPECT_EQ(mediaFileName(kPhotoKind, c.next), c.name);
    }
    EXPECT_EQ(mediaFileName(kMovieKind, 43), "movie_0043.MOV");
}

class CaptureTest : public ::testing::Test {
  protected:
    explicit CaptureTest(std::string object, int kind = F_WWIDGET_MAINWIDGET)
        : harness(std::move(object), widgetOfKind(kind)) {
        // The platform keeps plain addresses of this fixture's members, so the doubles must live
        // as long as a plug-in may use them.
        platform().capture = &capture;
        platform().videoPlayer = &player;
        platform().images = &codec;
    }
    std::string dataFolder() const { return harness.documents() + "/apps/w1"; }

    testing::ScriptedCapture capture;
    testing::ScriptedVideoPlayer player;
    gtk::GdkPixbufImageCodec codec;
    // Declared last, so it is destroyed first, while the doubles that the platform points to still
    // exist.
    PluginHarness harness;
};

class CameraTest : public CaptureTest {
  protected:
    CameraTest() : CaptureTest("uexCamera") {}
    std::string photo(const std::string& name) const { return dataFolder() + "/photo/" + name; }
    // Needs a camera screen that is open. Clearing before the photo leaves only the photo's own
    // answer in the result, and clearing afterwards gives the next step an empty page.
    Statements photoTaken() {
        harness.page().clearStatements();
        EXPECT_TRUE(capture.takePhoto(testing::solidImage(64, 48, 200, 30, 30)));
        Statements sent = harness.page().statements();
        harness.page().clearStatements();
        return sent;
    }
    static std::string answer(const std::string& path) {
        return textCallback("uexCamera.cbOpen", 0, 0, path);
    }
};

// Three photos follow one counter: no file gives 0, the stored 0 gives 1, and a counter set to
// 9999 wraps to 0 again.
TEST_F(CameraTest, PhotosTakeTheCounterNamesAndReplaceWhatIsThere) {
    EXPECT_TRUE(harness.call("open").empty());
    ASSERT_TRUE(capture.photoOpen());
    EXPECT_EQ(photoTaken(), Statements{answer(photo("IMG0000.JPG"))});
    // The file holds the number just used, not the next one, so the following photo reads 0 and
    // takes 1.
    EXPECT_EQ(readFile(photo("photoCfg.cfg")), "0");
    EXPECT_EQ(codec.imageSize(photo("IMG0000.JPG")), (ImageSize{64, 48}));

    harness.call("open");
    EXPECT_EQ(photoTaken(), Statements{answer(photo("IMG0001.JPG"))});

    // Wrapping replaces the first photo, written beside it and moved over it.
    writeFile(photo("photoCfg.cfg"), "9999");
    const auto before = std::filesystem::last_write_time(photo("IMG0000.JPG"));
    writeFile(photo("IMG0000.JPG"), "old");
    harness.call("open");
    EXPECT_EQ(photoTaken(), Statements{answer(photo("IMG0000.JPG"))});
    EXPECT_EQ(readFile(photo("photoCfg.cfg")), "0");
    // The text "old" is no image, so a readable size shows that the new photo really took the
    // file's place.
    EXPECT_TRUE(codec.imageSize(photo("IMG0000.JPG")).has_value());
    (void)before;
    EXPECT_FALSE(std::filesystem::exists(photo("IMG0000.JPG.partial")));
}

TEST_F(CameraTest, CancelLeavesTheCounterAndAFailedWriteKeepsTheOldPhoto) {
    harness.call("open");
    harness.page().clearStatements();
    // Opening the screen reserves no number: after a cancel there is still no counter file, and
    // the page hears nothing.
    EXPECT_TRUE(capture.cancelPhoto());
    EXPECT_TRUE(harness.page().statements().empty());
    EXPECT_FALSE(std::filesystem::exists(photo("photoCfg.cfg")));

    // The photo cannot be written beside its place: the old file stays, 1030105.
    writeFile(photo("photoCfg.cfg"), "41");
    // A counter of 41 makes IMG0042.JPG the next name, so both the old photo and the obstacle are
    // placed there.
    writeFile(photo("IMG0042.JPG"), "old");
    // A directory under the temporary file's name makes the write fail even for root, which a
    // read-only folder would not.
    std::filesystem::create_directory(photo("IMG0042.JPG.partial"));
    harness.call("open");
    EXPECT_EQ(photoTaken(), Statements{errorStatement(0, 1030105, "保存文件失败")});
    EXPECT_EQ(readFile(photo("IMG0042.JPG")), "old");
}

// The same error arrives by two routes. With no camera the call itself returns it and no screen is
// shown; if the camera fails once the screen is up, it arrives later as a separate statement.
TEST_F(CameraTest, WithoutACameraOrWhenItWillNotStart) {
    capture.hasCamera = false;
    EXPECT_EQ(harness.call("open"), Statements{errorStatement(0, 1030108, "设备不支持错误")});
    EXPECT_EQ(capture.state().shown, 0);

    capture.hasCamera = true;
    harness.call("open");
    harness.page().clearStatements();
    EXPECT_TRUE(capture.failPhoto());
    EXPECT_EQ(harness.page().statements(),
              Statements{errorStatement(0, 1030108, "设备不支持错误")});
}

TEST_F(CameraTest, ASecondOpenAndAPageChangeCloseTheShownScreenWithNoAnswer) {
    harness.call("open");
    EXPECT_TRUE(harness.call("open").empty());
    // The second open showed its own screen after closing the first. The closed screen used up no
    // number, so the photo is still IMG0000.JPG.
    EXPECT_EQ(capture.state().shown, 2);
    EXPECT_EQ(capture.state().closed, 1);
    EXPECT_EQ(photoTaken(), Statements{answer(photo("IMG0000.JPG"))});

    harness.call("open");
    harness.view().meUExManager->clean();
    // Up from 1: only the screen taken down by the page change is added. The one that delivered
    // its photo in between is not counted as closed, and a late photo now finds no screen.
    EXPECT_EQ(capture.state().closed, 2);
    EXPECT_FALSE(capture.takePhoto(testing::solidImage(2, 2, 0, 0, 0)));
    EXPECT_TRUE(harness.page().statements().empty());
}

class PluginWidgetCameraTest : public CaptureTest {
  protected:
    PluginWidgetCameraTest() : CaptureTest("uexCamera", F_WWIDGET_PLUGINWIDGET) {}
};

// The refusal comes before any screen is shown, so the user never takes a photo that could not be
// kept.
TEST_F(PluginWidgetCameraTest, APluginWidgetCannotStorePhotos) {
    EXPECT_EQ(harness.call("open"), Statements{errorStatement(0, 1030105, "保存文件失败")});
    EXPECT_EQ(capture.state().shown, 0);
}

class VideoTest : public CaptureTest {
  protected:
    VideoTest() : CaptureTest("uexVideo") {}
    std::string clip(const std::string& name) const { return dataFolder() + "/video/" + name; }
    // Sorted because a directory iterator promises no order. It throws when the folder does not
    // exist, so an empty result also means that the folder was made.
    std::vector<std::string> videoFolder() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(dataFolder() + "/video")) {
            names.push_back(item.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(VideoTest, AKeptClipTakesTheNextNameAndLeavesNoRecording) {
    writeFile(clip("movieCfg.cfg"), "42");
    EXPECT_TRUE(harness.call("record").empty());
    ASSERT_TRUE(capture.clipOpen());
    // Recording goes to a temporary name in the final folder; the numbered name appears only once
    // the clip is kept.
    EXPECT_TRUE(capture.state().clipTarget.starts_with(clip(".recording-")));
    harness.page().clearStatements();
    EXPECT_TRUE(capture.keepClip("moov"));
    EXPECT_EQ(harness.page().statements(),
              Statements{textCallback("uexVideo.cbRecord", 0, 0, clip("movie_0043.MOV"))});
    EXPECT_EQ(readFile(clip("movie_0043.MOV")), "moov");
    // Comparing the whole folder catches a leftover recording as well as a missing clip.
    EXPECT_EQ(videoFolder(), (std::vector<std::string>{"movieCfg.cfg", "movie_0043.MOV"}));
}

TEST_F(VideoTest, CancelSecondRecordAndPageChangeRemoveTheRecording) {
    harness.call("record");
    EXPECT_TRUE(capture.cancelClip());
    // A cancelled clip leaves no counter file either, as with photos.
    EXPECT_EQ(videoFolder(), std::vector<std::string>{});

    harness.call("record");
    // Copied before the next record call, after which the state describes the new recording.
    const std::string first = capture.state().clipTarget;
    harness.call("record");
    EXPECT_EQ(capture.state().closed, 1);
    EXPECT_FALSE(std::filesystem::exists(first));
    harness.view().meUExManager->clean();
    EXPECT_EQ(videoFolder(), std::vector<std::string>{});
    EXPECT_TRUE(harness.page().statements().empty());

    capture.hasCamera = false;
    EXPECT_TRUE(harness.call("record").empty());
    // Still the three screens from before. Unlike the camera's open, record without a camera sends
    // no error to the page.
    EXPECT_EQ(capture.state().shown, 3);
}

TEST_F(VideoTest, OpenAnswersItsErrorsAndPlaysFilesAndWebAddresses) {
    harness.platform().writeBundleFile("widget/index.html", "page text");
    // GLib returns a newly allocated string here, so it is held by an owning pointer.
    GUniqueString page(g_filename_to_uri(
        (harness.platform().bundle() + "/widget/index.html").c_str(), nullptr, nullptr));
    harness.page().setCurrentUrl(page.get());
    const std::string noPath = errorStatement(0, 1210101, "参数错误");
    const std::string noFile = errorStatement(0, 1210102, "文件不存在");
    const std::string noAddress = errorStatement(0, 1210103, "文件格式错误");
    EXPECT_EQ(harness.call("open"), Statements{noPath});
    EXPECT_EQ(harness.call("open", {""}), Statements{noPath});
    EXPECT_EQ(harness.call("open", {"wgt://missing.mp4"}), Statements{noFile});
    EXPECT_EQ(harness.call("open", {"/etc/hostname"}), Statements{noFile});  // not confined
    EXPECT_EQ(harness.call("open", {"http://[bad"}), Statements{noAddress});
    // None of the five refused calls reached the player.
    EXPECT_TRUE(player.addresses().empty());

    // The space in the name checks the encoding: it becomes %20 in the file address and in the web
    // address, while the query of the third address passes unchanged.
    writeFile(dataFolder() + "/my clip.mp4", "x");
    EXPECT_TRUE(harness.call("open", {"wgt://my clip.mp4"}).empty());
    EXPECT_TRUE(harness.call("open", {"http://example.org/my clip.mp4"}).empty());
    EXPECT_TRUE(harness.call("open", {"https://example.org/a.mp4?x=1"}).empty());
    EXPECT_EQ(player.addresses(), (std::vector<std::string>{
                                      "file://" + dataFolder() + "/my%20clip.mp4",
                                      "http://example.org/my%20clip.mp4",
                                      "https://example.org/a.mp4?x=1",
                                  }));
    // Each open closes the player before.
    EXPECT_TRUE(player.isOpen());
    // Recording closes the player too, so the two are not on screen together.
    harness.call("record");
    EXPECT_FALSE(player.isOpen());
}

class DeviceCameraFactTest : public CaptureTest {
  protected:
    DeviceCameraFactTest() : CaptureTest("uexDevice") {}
};

// uexDevice's camera fact is the camera port's rule, the one the plug-ins follow.
TEST_F(DeviceCameraFactTest, TheCameraFactAsksTheCapturePort) {
    EXPECT_EQ(harness.call("getInfo", {"6"}),
              Statements{textCallback("uexDevice.cbGetInfo", 0, 1, R"({"camera":"1"})")});
    capture.hasCamera = false;
    EXPECT_EQ(harness.call("getInfo", {"6"}),
              Statements{textCallback("uexDevice.cbGetInfo", 0, 1, R"({"camera":"0"})")});
    // Having no port at all must read like having no camera. The port is looked up at each call,
    // so the change takes effect at once.
    platform().capture = nullptr;
    EXPECT_EQ(harness.call("getInfo", {"6"}),
              Statements{textCallback("uexDevice.cbGetInfo", 0, 1, R"({"camera":"0"})")});
}

class ScannerTest : public CaptureTest {
  protected:
    ScannerTest() : CaptureTest("uexScanner") {}
};

TEST(ScannerAnswer, TheCodeIsReceivedTextAndTheJsonSurvivesTheStatement) {
    const struct {
        // The case with a NUL gives its length of 4, since a plain literal would end at the NUL.
        std::string data;
        std::string json;
    } cases[] = {
        {"4006381333931", R"({"code":"4006381333931","type":"EAN-13"})"},
        {"a\"b\\c\nd\re", R"({"code":"a\"b\\cde","type":"EAN-13"})"},
        {"x\xe2\x80\xa8y", "{\"code\":\"x\xe2\x80\xa8y\",\"type\":\"EAN-13\"}"},
        {std::string("n\0ul", 4), R"({"code":"nul","type":"EAN-13"})"},
        {"\xff\xfe", R"({"code":"","type":"EAN-13"})"},  // not UTF-8
        {"", R"({"code":"","type":"EAN-13"})"},
    };
    // Only the JSON layer is checked here: quotes and backslashes are escaped, line breaks and NUL
    // are dropped, and U+2028 stays as it is until the statement is built.
    for (const auto& c : cases) {
        EXPECT_EQ(EUExScanner::resultJson({"EAN-13", c.data}), c.json);
    }
}

TEST_F(ScannerTest, OneAnswerForTheFirstCodeAndNoneAfterCancelOrAPageChange) {
    harness.call("open");
    harness.page().clearStatements();
    EXPECT_TRUE(capture.scan({"QR-Code", "it's \"x\"\\\n\xe2\x80\xa8"}));
    // The statement escapes the JSON text for the script string.
    EXPECT_EQ(harness.page().statements(),
              Statements{textCallback("uexScanner.cbOpen", 0, 1,
                                      R"({"code":"it\'s \\"x\\"\\\\\u2028","type":"QR-Code"})")});
    // The first code ended the scan, so a second one finds no open scanner.
    EXPECT_FALSE(capture.scan({"QR-Code", "again"}));

    harness.page().clearStatements();
    harness.call("open");
    EXPECT_TRUE(capture.cancelScanner());
    harness.call("open");
    harness.call("open");
    // Only the scanner replaced by the second open counts; the one that read a code and the
    // cancelled one do not.
    EXPECT_EQ(capture.state().closed, 1);
    harness.view().meUExManager->clean();
    EXPECT_FALSE(capture.scan({"QR-Code", "late"}));
    EXPECT_TRUE(harness.page().statements().empty());
}

}  // namespace
}  // namespace tessera
