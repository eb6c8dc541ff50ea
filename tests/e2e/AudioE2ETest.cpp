// The background player and the sound pool in the real runner, to a fakesink that keeps
// the clock: a short sound plays to its end once, and a text file is no sound.
#include <glib.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "ScreenControl.h"
#include "TestFiles.h"

namespace tessera {
namespace {

using testing::ScreenControl;

// Runs the pipeline to its end; false on an error or when it takes longer than 20 s.
bool runToEnd(const std::string& description) {
    gst_init(nullptr, nullptr);
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (!pipeline) {
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) {
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ended;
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
    testing::writeFile(folder / "settings.json", R"({"audio.sink": "fakesink sync=true"})");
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
}

}  // namespace
}  // namespace tessera
