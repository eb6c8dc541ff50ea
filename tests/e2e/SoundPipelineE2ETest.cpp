// The sound pipelines of uexAudio with real GStreamer elements: a sound becomes ready,
// and a pipeline that never becomes ready (a sink fragment that drops everything) is
// built again once and then counts as failed, instead of leaving a play waiting forever.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "GstRun.h"
#include "TestFiles.h"
#include "backends/gtk/GstAudioPlayer.h"

namespace tessera {
namespace {

using namespace std::chrono_literals;

// A short tone as a WAV file, written by GStreamer itself.
std::string writeTone(const testing::TempDir& folder) {
    const std::string path = folder / "tone.wav";
    EXPECT_TRUE(testing::runToEnd(
        "audiotestsrc num-buffers=5 samplesperbuffer=441 ! audio/x-raw,rate=44100,channels=2 "
        "! wavenc ! filesink location=\"" +
        path + "\""));
    return path;
}

// How the track's preparation ended, running the main loop until it did (at most 20 s).
std::optional<Preroll> settle(AudioTrack& track) {
    std::optional<Preroll> outcome;
    if (track.preroll() != Preroll::Pending) {
        return track.preroll();
    }
    track.whenPrerolled([&](Preroll settled) { outcome = settled; });
    const gint64 end = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
    while (!outcome && g_get_monotonic_time() < end) {
        g_main_context_iteration(nullptr, TRUE);
    }
    return outcome;
}

TEST(SoundPipeline, ASoundBecomesReadyAndAStalledOneFailsAfterOneMoreTry) {
    gst_init(nullptr, nullptr);
    testing::TempDir folder;
    const std::string tone = writeTone(folder);

    gtk::GstAudioPlayer working(gtk::AudioScreenPlace{.audioSink = "fakesink", .prepareLimit = 5s});
    std::unique_ptr<AudioTrack> track = working.open(tone, [] {});
    EXPECT_EQ(settle(*track), Preroll::Ready);
    EXPECT_TRUE(track->play());
    EXPECT_NE(working.loadSound(tone), nullptr);

    gtk::GstAudioPlayer stalling(
        gtk::AudioScreenPlace{.audioSink = "valve drop=true ! fakesink", .prepareLimit = 200ms});
    std::unique_ptr<AudioTrack> stalled = stalling.open(tone, [] {});
    EXPECT_EQ(settle(*stalled), Preroll::Failed);
    EXPECT_FALSE(stalled->play());
    EXPECT_EQ(stalling.loadSound(tone), nullptr);
}

}  // namespace
}  // namespace tessera
