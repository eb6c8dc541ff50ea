// The background player and the sound pool in the real runner, to a fakesink that keeps
// the clock: a short sound plays to its end once, and a text file is no sound.
#include <glib.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GstRun.h"
#include "RunnerProcess.h"
#include "ScreenControl.h"
#include "TestFiles.h"

namespace tessera {
namespace {

using testing::newestStarting;
using testing::runToEnd;
using testing::ScreenControl;

uint32_t bigEndian(const std::string& bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

// The channels, bits, rate and frame count of an AIFF file's COMM chunk; rate 0 when
// the file is no AIFF.
struct AiffFormat {
    uint32_t channels = 0;
    uint32_t bits = 0;
    uint32_t rate = 0;
    uint32_t frames = 0;
};
AiffFormat aiffFormat(const std::string& bytes) {
    AiffFormat format;
    if (bytes.size() < 12 || bytes.compare(0, 4, "FORM") != 0 || bytes.compare(8, 4, "AIFF") != 0) {
        return format;
    }
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = bigEndian(bytes, at + 4, 4);
        if (bytes.compare(at, 4, "COMM") == 0 && at + 26 <= bytes.size()) {
            format.channels = bigEndian(bytes, at + 8, 2);
            format.frames = bigEndian(bytes, at + 10, 4);
            format.bits = bigEndian(bytes, at + 14, 2);
            // An 80-bit extended float: exponent, then the mantissa's top 32 bits.
            const int exponent = static_cast<int>(bigEndian(bytes, at + 16, 2)) - 16383;
            const uint32_t mantissa = bigEndian(bytes, at + 18, 4);
            format.rate = exponent >= 0 && exponent < 32 ? mantissa >> (31 - exponent) : 0;
            return format;
        }
        at += 8 + size + (size % 2);
    }
    return format;
}

std::string screenStarting(ScreenControl& control, const std::string& start) {
    for (int i = 0; i < 150; ++i) {
        for (const std::string& screen : control.list()) {
            if (screen.starts_with(start)) {
                return screen;
            }
        }
        g_usleep(100 * 1000);
    }
    return "<timed out>";
}

TEST(AudioE2E, AShortSoundEndsOnceAndATextFileIsNoSound) {
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    testing::writeFile(
        folder / "settings.json",
        R"({"audio.sink": "fakesink sync=true", "audio.source": "audiotestsrc is-live=true"})");
    RunnerProcess runner(
        {testBundle("audio"), "--trace-bridge", "--settings", folder / "settings.json"},
        {{"TESSERA_DIALOG_CONTROL", socketPath}});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine("\"audio ready\""));
    ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());
    ASSERT_EQ(screenStarting(control, "ready\t").substr(0, 6), "ready\t");

    // 0.3 s of a sine at 44100 Hz.
    const std::string data = runner.home() + "/Documents/apps/testaudio";
    testing::writeFile(data + "/text.txt", "not a sound");
    ASSERT_TRUE(
        runToEnd("audiotestsrc num-buffers=30 samplesperbuffer=441 ! "
                 "audio/x-raw,rate=44100,channels=2 ! wavenc ! filesink location=\"" +
                 data + "/tone.wav\""));
    EXPECT_EQ(control.command("press 继续"), "ok");

    ASSERT_TRUE(runner.waitForLine("\"audio playing\""));
    ASSERT_TRUE(runner.waitForLine("\"audio finished 1\""));
    ASSERT_TRUE(runner.waitForLine("\"audio error 1010203\""));
    ASSERT_TRUE(runner.waitForLine("\"audio pool 0 0\""));
    ASSERT_TRUE(runner.waitForLine("\"audio pool played\""));
    const std::string pool = runner.loggedText("audio", "pool ");
    EXPECT_EQ(pool, "pool 0 0");
    // The sound played once; the second open (of the text file) replaced it before it
    // could end again.
    EXPECT_EQ(runner.lineIndexOf("\"audio finished 2\""), RunnerProcess::npos);
    EXPECT_LT(runner.lineIndexOf("\"audio finished 1\""),
              runner.lineIndexOf("\"audio error 1010203\""));

    // A recording of about 2 s: 播放 and 使用 wait for it.
    const std::string recording = data + "/audio/myrecord.aif";
    const std::string idle = "录音\t 00:00:00\t返回\t录音\t播放\t使用";
    EXPECT_EQ(newestStarting(control, "录音\t"), idle);
    EXPECT_NE(control.command("press 使用"), "ok");  // disabled
    EXPECT_EQ(control.command("press 录音"), "ok");
    EXPECT_EQ(newestStarting(control, "录音\t00:00:02"), "录音\t00:00:02\t返回\t录音\t播放\t使用");
    EXPECT_EQ(control.command("press 录音"), "ok");
    EXPECT_EQ(control.command("press 播放"), "ok");
    EXPECT_EQ(control.command("press 使用"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"audio recorded " + recording + "\""));
    const std::string bytes = testing::readFile(recording);
    const AiffFormat format = aiffFormat(bytes);
    EXPECT_EQ(format.channels, 2u);
    EXPECT_EQ(format.bits, 16u);
    EXPECT_EQ(format.rate, 44100u);
    EXPECT_GT(format.frames, 44100u * 3 / 2);
    EXPECT_LT(format.frames, 44100u * 3);
    EXPECT_TRUE(runToEnd("filesrc location=\"" + recording + "\" ! aiffparse ! fakesink"));

    // 返回 during a second recording leaves the first whole and no partial file.
    EXPECT_EQ(newestStarting(control, "录音\t"), idle);
    EXPECT_EQ(control.command("press 录音"), "ok");
    EXPECT_EQ(newestStarting(control, "录音\t00:00:01").substr(0, 15), "录音\t00:00:01");
    EXPECT_EQ(control.command("press 返回"), "ok");
    EXPECT_EQ(testing::readFile(recording), bytes);
    for (const auto& item : std::filesystem::directory_iterator(data + "/audio")) {
        EXPECT_EQ(item.path().filename().string(), "myrecord.aif");
    }

    // The list player: a row plays over the list and comes back at its end.
    EXPECT_EQ(newestStarting(control, "next\t"), "next\tlist\t继续");
    EXPECT_EQ(control.command("press 继续"), "ok");
    EXPECT_EQ(newestStarting(control, "播放列表\t"), "播放列表\t\t关闭\ttone.wav\tmyrecord.aif");
    EXPECT_EQ(control.command("press tone.wav"), "ok");
    EXPECT_EQ(newestStarting(control, "tone.wav\t"), "tone.wav\t\t返回");
    EXPECT_EQ(newestStarting(control, "播放列表\t"), "播放列表\t\t关闭\ttone.wav\tmyrecord.aif");
    EXPECT_EQ(control.command("press 关闭"), "ok");
}

}  // namespace
}  // namespace tessera
