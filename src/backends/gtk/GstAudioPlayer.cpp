/*
 * Plays sound files through GStreamer playbin pipelines, as long tracks or as short pooled sounds.
 * A track is returned while its pipeline still prerolls, and the pipeline's ready, failed and
 * ended callbacks move it from Pending to one lasting outcome. A pooled sound is prepared before
 * it is returned, so a file that cannot be prepared or has no audio gives null instead of an
 * object.
 */
#include "backends/gtk/GstAudioPlayer.h"

#include <gst/gst.h>

#include <utility>

#include "backends/gtk/GstSoundPipeline.h"
#include "util/Log.h"

namespace tessera::gtk {

namespace {

// The stream count is known only once playbin has prerolled, so this must not be asked earlier.
bool hasSound(GstElement* playbin) {
    gint streams = 0;
    g_object_get(playbin, "n-audio", &streams, nullptr);
    return streams > 0;
}

class GstTrack final : public AudioTrack {
  public:
    GstTrack(const std::string& file, const std::string& sink, std::chrono::milliseconds limit,
             std::function<void()> finished)
        : finished_(std::move(finished)),
          pipeline_(
              file, sink, GST_STATE_PAUSED,
              {.ready =
                   [this] {
                       // A file with no sound in it (a picture, a silent clip) is no
                       // sound to play.
                       settle(hasSound(pipeline_.playbin()) ? Preroll::Ready : Preroll::Failed);
                   },
               .failed =
                   [this] {
                       // Only a failure during preroll changes the outcome. A later one is logged
                       // and preroll() goes on saying Ready.
                       if (preroll_ == Preroll::Pending) {
                           settle(Preroll::Failed);
                       } else {
                           consoleLog("uexAudio: the sound stopped on an error");
                       }
                   },
               .ended =
                   [this] {
                       // The owner may drop this track from inside the callback.
                       if (std::function<void()> finished = finished_) {
                           finished();
                       }
                   }},
              limit) {
        // No listener can be registered yet during construction, so the outcome is stored directly
        // and is found through preroll().
        if (pipeline_.failedAtStart()) {
            preroll_ = Preroll::Failed;
        }
    }

    Preroll preroll() const override { return preroll_; }
    // Only stores the listener. An outcome settled before this call is not reported again;
    // preroll() tells it.
    void whenPrerolled(std::function<void(Preroll)> settled) override {
        settled_ = std::move(settled);
    }
    bool play() override {
        return preroll_ == Preroll::Ready && pipeline_.setState(GST_STATE_PLAYING);
    }
    void pause() override { pipeline_.setState(GST_STATE_PAUSED); }
    void rewind() override { pipeline_.seek(0); }
    // Pauses and goes back to the start but keeps the pipeline loaded, so play() can follow
    // without another preroll.
    void stop() override {
        pipeline_.setState(GST_STATE_PAUSED);
        pipeline_.seek(0);
    }
    void setVolume(float volume) override { pipeline_.setVolume(static_cast<double>(volume)); }

  private:
    void settle(Preroll outcome) {
        if (preroll_ != Preroll::Pending) {
            return;
        }
        preroll_ = outcome;
        // The listener is moved out before the call: it runs at most once, and it may drop this
        // track or register another listener.
        if (std::function<void(Preroll)> settled = std::exchange(settled_, nullptr)) {
            settled(outcome);
        }
    }

    std::function<void()> finished_;
    std::function<void(Preroll)> settled_;
    Preroll preroll_ = Preroll::Pending;
    // Declared last, so the members its callbacks use exist before it is built and are still there
    // while it is destroyed.
    SoundPipeline pipeline_;
};

// Takes over the caller's reference to the playbin.
class GstPooledSound final : public PooledSound {
  public:
    explicit GstPooledSound(GstElement* playbin) : playbin_(playbin) {}
    ~GstPooledSound() override {
        // GStreamer requires an element to be in the NULL state before its last reference goes.
        gst_element_set_state(playbin_, GST_STATE_NULL);
        gst_object_unref(playbin_);
    }
    void play() override {
        // Going back to 0 first makes a sound that is still playing, or has ended, start again.
        seekSound(playbin_, 0);
        gst_element_set_state(playbin_, GST_STATE_PLAYING);
    }

  private:
    GstElement* playbin_;
};

}  // namespace

std::unique_ptr<AudioTrack> GstAudioPlayer::open(const std::string& file,
                                                 std::function<void()> finished) {
    return std::make_unique<GstTrack>(file, place_.audioSink, place_.prepareLimit,
                                      std::move(finished));
}

std::unique_ptr<PooledSound> GstAudioPlayer::loadSound(const std::string& file) {
    GstElement* playbin = preparedSoundPlaybin(file, place_.audioSink, place_.prepareLimit);
    if (!playbin) {
        return nullptr;
    }
    // No GstPooledSound owns the playbin yet, so this path has to shut it down and release it
    // itself.
    if (!hasSound(playbin)) {
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
        return nullptr;
    }
    return std::make_unique<GstPooledSound>(playbin);
}

}  // namespace tessera::gtk
