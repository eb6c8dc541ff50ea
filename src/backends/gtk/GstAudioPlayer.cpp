#include "backends/gtk/GstAudioPlayer.h"

#include <gst/gst.h>

#include <utility>

#include "util/GLibPtr.h"
#include "util/Log.h"

namespace tessera::gtk {

namespace {

// How long a pooled sound may take to preroll before it counts as unreadable.
constexpr GstClockTime kPoolPrerollLimit = 5 * GST_SECOND;

bool hasSound(GstElement* playbin) {
    gint streams = 0;
    g_object_get(playbin, "n-audio", &streams, nullptr);
    return streams > 0;
}

void seekToStart(GstElement* playbin) {
    gst_element_seek_simple(playbin, GST_FORMAT_TIME,
                            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                            0);
}

class GstTrack final : public AudioTrack {
  public:
    GstTrack(GstElement* playbin, std::function<void()> finished)
        : playbin_(playbin), finished_(std::move(finished)) {
        GstBus* bus = gst_element_get_bus(playbin_);
        watch_ = gst_bus_add_watch(bus, &GstTrack::onMessage, this);
        gst_object_unref(bus);
        if (gst_element_set_state(playbin_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
            preroll_ = Preroll::Failed;
        }
    }
    ~GstTrack() override {
        if (watch_ != 0) {
            g_source_remove(watch_);
        }
        gst_element_set_state(playbin_, GST_STATE_NULL);
        gst_object_unref(playbin_);
    }

    Preroll preroll() const override { return preroll_; }
    void whenPrerolled(std::function<void(Preroll)> settled) override {
        settled_ = std::move(settled);
    }
    bool play() override {
        if (preroll_ != Preroll::Ready) {
            return false;
        }
        return gst_element_set_state(playbin_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    }
    void pause() override { gst_element_set_state(playbin_, GST_STATE_PAUSED); }
    void rewind() override { seekToStart(playbin_); }
    void stop() override {
        gst_element_set_state(playbin_, GST_STATE_PAUSED);
        seekToStart(playbin_);
    }
    void setVolume(float volume) override {
        g_object_set(playbin_, "volume", static_cast<double>(volume), nullptr);
    }

  private:
    static gboolean onMessage(GstBus*, GstMessage* message, gpointer data) {
        auto* self = static_cast<GstTrack*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_ASYNC_DONE: {
                // A file with no sound in it (a picture, a silent clip) is no sound to play.
                self->settle(hasSound(self->playbin_) ? Preroll::Ready : Preroll::Failed);
                break;
            }
            case GST_MESSAGE_ERROR:
                if (self->preroll_ == Preroll::Pending) {
                    self->settle(Preroll::Failed);
                } else {
                    consoleLog("uexAudio: the sound stopped on an error");
                }
                break;
            case GST_MESSAGE_EOS:
                if (self->finished_) {
                    // The owner may drop this track from inside the callback.
                    std::function<void()> finished = self->finished_;
                    finished();
                }
                break;
            default:
                break;
        }
        return G_SOURCE_CONTINUE;
    }
    void settle(Preroll outcome) {
        if (preroll_ != Preroll::Pending) {
            return;
        }
        preroll_ = outcome;
        if (std::function<void(Preroll)> settled = std::exchange(settled_, nullptr)) {
            settled(outcome);
        }
    }

    GstElement* playbin_;
    std::function<void()> finished_;
    std::function<void(Preroll)> settled_;
    Preroll preroll_ = Preroll::Pending;
    guint watch_ = 0;
};

class GstPooledSound final : public PooledSound {
  public:
    explicit GstPooledSound(GstElement* playbin) : playbin_(playbin) {}
    ~GstPooledSound() override {
        gst_element_set_state(playbin_, GST_STATE_NULL);
        gst_object_unref(playbin_);
    }
    void play() override {
        seekToStart(playbin_);
        gst_element_set_state(playbin_, GST_STATE_PLAYING);
    }

  private:
    GstElement* playbin_;
};

}  // namespace

GstElement* makeSoundPlaybin(const std::string& file, const std::string& audioSink) {
    GUniqueString uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!uri || !playbin) {
        if (playbin) {
            gst_object_unref(playbin);
        }
        return nullptr;
    }
    GstElement* sound = gst_parse_bin_from_description(
        audioSink.empty() ? "autoaudiosink" : audioSink.c_str(), TRUE, nullptr);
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

std::unique_ptr<AudioTrack> GstAudioPlayer::open(const std::string& file,
                                                 std::function<void()> finished) {
    GstElement* playbin = makeSoundPlaybin(file, place_.audioSink);
    if (!playbin) {
        return nullptr;
    }
    return std::make_unique<GstTrack>(playbin, std::move(finished));
}

std::unique_ptr<PooledSound> GstAudioPlayer::loadSound(const std::string& file) {
    GstElement* playbin = makeSoundPlaybin(file, place_.audioSink);
    if (!playbin) {
        return nullptr;
    }
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    GstState state = GST_STATE_NULL;
    if (gst_element_get_state(playbin, &state, nullptr, kPoolPrerollLimit) !=
            GST_STATE_CHANGE_SUCCESS ||
        state != GST_STATE_PAUSED || !hasSound(playbin)) {
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
        return nullptr;
    }
    return std::make_unique<GstPooledSound>(playbin);
}

}  // namespace tessera::gtk
