/*
 * Builds playbins for local sound files and copes with one that never becomes ready. In
 * SoundPipeline, build() starts the playbin with a bus watch and a deadline; the first ASYNC_DONE
 * cancels the deadline, while a deadline that runs out leads to one rebuild and then to failure.
 * SoundPlayback sits on top and reports an error and the end of the file through one callback.
 * preparedSoundPlaybin() makes the same two attempts but blocks its caller instead of using
 * events.
 */
#include "backends/gtk/GstSoundPipeline.h"

#include <utility>

#include "util/GLibPtr.h"

namespace tessera::gtk {

namespace {

// A playbin for a local file to the sink fragment, pictures dropped; null when none
// can be made.
GstElement* makeSoundPlaybin(const std::string& file, const std::string& audioSink) {
    // g_filename_to_uri() accepts only absolute paths, so a relative file name gives null here and
    // no playbin.
    GUniqueString uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!uri || !playbin) {
        if (playbin) {
            gst_object_unref(playbin);
        }
        return nullptr;
    }
    // TRUE gives the bin a ghost pad for its unlinked pad, so playbin can link to the fragment
    // like a single sink. If the fragment cannot be parsed, playbin keeps its default sink.
    GstElement* sound = gst_parse_bin_from_description(
        audioSink.empty() ? "autoaudiosink" : audioSink.c_str(), TRUE, nullptr);
    // Takes any picture stream, such as cover art, which playbin would otherwise show in a video
    // window.
    GstElement* picture = gst_element_factory_make("fakesink", nullptr);
    g_object_set(playbin, "uri", uri.get(), nullptr);
    if (sound) {
        g_object_set(playbin, "audio-sink", sound, nullptr);
    }
    if (picture) {
        g_object_set(playbin, "video-sink", picture, nullptr);
    }
    return playbin;
}

}  // namespace

SoundPipeline::SoundPipeline(std::string file, std::string sink, GstState state, Events events,
                             std::chrono::milliseconds limit)
    : file_(std::move(file)),
      sink_(std::move(sink)),
      state_(state),
      events_(std::move(events)),
      limit_(limit) {
    failedAtStart_ = !build();
}

SoundPipeline::~SoundPipeline() {
    tearDown();
}

bool SoundPipeline::setState(GstState state) {
    // Stored before it is tried, so a pipeline built again goes to the state asked for last, not
    // the one given at construction.
    state_ = state;
    return playbin_ && gst_element_set_state(playbin_, state) != GST_STATE_CHANGE_FAILURE;
}

void SoundPipeline::setVolume(double volume) {
    volume_ = volume;
    if (playbin_) {
        g_object_set(playbin_, "volume", volume, nullptr);
    }
}

void seekSound(GstElement* playbin, gint64 position) {
    gst_element_seek_simple(playbin, GST_FORMAT_TIME,
                            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                            position);
}

// Unlike the volume, the position is not kept: a pipeline built again starts from the beginning.
void SoundPipeline::seek(gint64 position) {
    if (playbin_) {
        seekSound(playbin_, position);
    }
}

bool SoundPipeline::build() {
    playbin_ = makeSoundPlaybin(file_, sink_);
    if (!playbin_) {
        return false;
    }
    // The initial -1 means no volume was ever set, and playbin then keeps its own default.
    if (volume_ >= 0) {
        g_object_set(playbin_, "volume", volume_, nullptr);
    }
    GstBus* bus = gst_element_get_bus(playbin_);
    watch_ = gst_bus_add_watch(bus, &SoundPipeline::onMessage, this);
    gst_object_unref(bus);
    // tearDown() removes the watch before the main loop can deliver the error message, so this
    // failure is told by the return value alone and not by an event as well.
    if (gst_element_set_state(playbin_, state_) == GST_STATE_CHANGE_FAILURE) {
        tearDown();
        return false;
    }
    // Each build gets the full limit: with 3000 ms, two stalls are reported as a failure after
    // about six seconds.
    deadline_ = OwnedSource::timeout(limit_, [this] { stalled(); });
    return true;
}

// The deadline and the watch go first, so neither can call back for a playbin that is gone.
// GStreamer requires the NULL state before the last reference is dropped.
void SoundPipeline::tearDown() {
    deadline_.cancel();
    if (watch_ != 0) {
        g_source_remove(watch_);
        watch_ = 0;
    }
    if (playbin_) {
        gst_element_set_state(playbin_, GST_STATE_NULL);
        gst_object_unref(playbin_);
        playbin_ = nullptr;
    }
}

void SoundPipeline::stalled() {
    if (ready_) {
        return;
    }
    tearDown();
    if (!builtAgain_) {
        builtAgain_ = true;
        if (build()) {
            return;
        }
    }
    // Copied to a local because the handler may destroy this object, and events_ with it, while it
    // runs.
    if (std::function<void()> failed = events_.failed) {
        failed();
    }
}

gboolean SoundPipeline::onMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<SoundPipeline*>(data);
    std::function<void()> event;
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ASYNC_DONE:
            // A flushing seek produces another ASYNC_DONE; ready_ keeps the event to the first
            // one.
            if (!self->ready_) {
                self->ready_ = true;
                self->deadline_.cancel();
                event = self->events_.ready;
            }
            break;
        case GST_MESSAGE_ERROR:
            // Without this, the deadline could still run out after the error and rebuild a
            // pipeline already reported as failed.
            self->deadline_.cancel();
            event = self->events_.failed;
            break;
        case GST_MESSAGE_EOS:
            event = self->events_.ended;
            break;
        default:
            break;
    }
    // The owner may destroy the pipeline, and this watch with it, from inside.
    if (event) {
        event();
    }
    return G_SOURCE_CONTINUE;
}

SoundPlayback::SoundPlayback(const std::string& file, const std::string& sink,
                             std::chrono::milliseconds limit, std::function<void()> ended)
    : ended_(std::move(ended)),
      pipeline_(file, sink, GST_STATE_PLAYING,
                {.ready = {}, .failed = [this] { end(); }, .ended = [this] { end(); }}, limit) {}

// Converts nanoseconds to seconds: 2500000000 becomes 2.5.
double SoundPlayback::query(bool position) const {
    GstElement* playbin = pipeline_.playbin();
    gint64 value = 0;
    if (!playbin || !(position ? gst_element_query_position(playbin, GST_FORMAT_TIME, &value)
                               : gst_element_query_duration(playbin, GST_FORMAT_TIME, &value))) {
        return 0;
    }
    return static_cast<double>(value) / GST_SECOND;
}

void SoundPlayback::end() {
    // Emptying ended_ first makes an error followed by the end of the file count once, and the
    // local copy outlives a playback destroyed by the call.
    if (std::function<void()> ended = std::exchange(ended_, nullptr)) {
        ended();
    }
}

// Blocks for up to twice the limit. The caller owns the returned playbin and must set it to NULL
// before releasing it.
GstElement* preparedSoundPlaybin(const std::string& file, const std::string& audioSink,
                                 std::chrono::milliseconds limit) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        GstElement* playbin = makeSoundPlaybin(file, audioSink);
        if (!playbin) {
            return nullptr;
        }
        const GstStateChangeReturn change = gst_element_set_state(playbin, GST_STATE_PAUSED);
        GstState state = GST_STATE_NULL;
        const GstStateChangeReturn settled =
            change == GST_STATE_CHANGE_FAILURE
                ? change
                : gst_element_get_state(playbin, &state, nullptr,
                                        static_cast<GstClockTime>(limit.count()) * GST_MSECOND);
        if (settled == GST_STATE_CHANGE_SUCCESS && state == GST_STATE_PAUSED) {
            return playbin;
        }
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
        // ASYNC means the wait ran out with the change still pending, the only outcome that earns
        // a second attempt.
        if (settled != GST_STATE_CHANGE_ASYNC) {
            // It failed rather than stalled: building it again would fail the same way.
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace tessera::gtk
