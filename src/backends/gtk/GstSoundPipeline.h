#pragma once

#include <gst/gst.h>

#include <chrono>
#include <functional>
#include <string>

#include "util/GLibLifetime.h"

namespace tessera::gtk {

// How long a local sound may take to become ready before its pipeline is built again.
inline constexpr std::chrono::milliseconds kSoundPrepareLimit{3000};

// A playbin playing one local file, brought to a state, and built again once when it does
// not become ready.
//
// GStreamer's decoder can lose a race with a parser that pulls from a local file: the
// parser's thread pushes its first buffer before the decoder has blocked the pad it is
// about to expose, the push fails as not linked, and the decoder swallows that error
// while it is still plugging. The pipeline then never becomes ready and never ends (seen
// with AIFF recordings about one open in ten on a busy machine). A pipeline that has not
// become ready within the limit is built again, once; a second stall counts as a failure.
class SoundPipeline {
  public:
    // Each runs on the main thread and may destroy the pipeline.
    struct Events {
        std::function<void()> ready;   // the first time the pipeline reached its state
        std::function<void()> failed;  // an error, or a second stall
        std::function<void()> ended;   // the end of the file
    };

    SoundPipeline(std::string file, std::string sink, GstState state, Events events,
                  std::chrono::milliseconds limit = kSoundPrepareLimit);
    SoundPipeline(const SoundPipeline&) = delete;
    SoundPipeline& operator=(const SoundPipeline&) = delete;
    ~SoundPipeline();

    // Null when no playbin could be made.
    GstElement* playbin() const { return playbin_; }
    // Whether the first state change failed at once (no event follows).
    bool failedAtStart() const { return failedAtStart_; }
    // Whether the change did not fail at once.
    bool setState(GstState state);
    // 0 to 1, kept for a pipeline built again.
    void setVolume(double volume);
    void seek(gint64 position);

  private:
    bool build();
    void tearDown();
    void stalled();
    static gboolean onMessage(GstBus*, GstMessage* message, gpointer data);

    std::string file_;
    std::string sink_;
    GstState state_;
    Events events_;
    std::chrono::milliseconds limit_;
    double volume_ = -1;
    bool ready_ = false;
    bool failedAtStart_ = false;
    bool builtAgain_ = false;
    GstElement* playbin_ = nullptr;
    guint watch_ = 0;
    OwnedSource deadline_;
};

// One file played to the sink at once; `ended` runs on the main thread, once, at its end
// or an error, and may destroy the playback.
class SoundPlayback {
  public:
    SoundPlayback(const std::string& file, const std::string& sink, std::chrono::milliseconds limit,
                  std::function<void()> ended);
    // Position and duration in seconds; 0 when not known.
    double position() const { return query(true); }
    double duration() const { return query(false); }
    void seek(double seconds) { pipeline_.seek(static_cast<gint64>(seconds * GST_SECOND)); }

  private:
    double query(bool position) const;
    void end();

    std::function<void()> ended_;
    SoundPipeline pipeline_;
};

// Moves a sound's playbin to the position (nanoseconds), at once.
void seekSound(GstElement* playbin, gint64 position);

// A playbin for the file, ready and paused at its start within the limit (built again once
// when the first stalls), or null.
GstElement* preparedSoundPlaybin(const std::string& file, const std::string& audioSink,
                                 std::chrono::milliseconds limit = kSoundPrepareLimit);

}  // namespace tessera::gtk
