/*
 * Plays a video address in a window of its own. A playbin decodes it, its pictures go as RGB to an
 * appsink, and GstCameraPipeline passes them as textures to the window. The constructor builds the
 * pipeline and open() must follow to show the window and start it. The button closes the screen
 * directly, while a failure or the end of the video goes through closeLater(); both paths lead to
 * close(), which reports to the caller.
 */
#include "backends/gtk/GstVideoPlayer.h"

#include <gst/gst.h>

#include <memory>
#include <utility>

#include "backends/gtk/CaptureWindow.h"
#include "backends/gtk/GstCameraPipeline.h"
#include "util/GLibLifetime.h"
#include "util/Log.h"

namespace tessera::gtk {

namespace {

constexpr const char* kDone = "完成";

class PlayerWindow final : public PlayerScreen {
  public:
    PlayerWindow(GtkWindow* parent, ModalScreens* screens, const std::string& address,
                 const std::string& audioSink, std::function<void()> closed)
        : closed_(std::move(closed)),
          window_(parent, screens, address, {{kDone, [this] { close(); }}}, [this] { close(); }) {
        GstElement* playbin = gst_element_factory_make("playbin", nullptr);
        GstElement* video = gst_parse_bin_from_description(
            "videoconvert ! video/x-raw,format=RGB ! appsink name=preview max-buffers=1", TRUE,
            nullptr);
        GstElement* preview = video ? gst_bin_get_by_name(GST_BIN(video), "preview") : nullptr;
        GstElement* sound = gst_parse_bin_from_description(
            audioSink.empty() ? "autoaudiosink" : audioSink.c_str(), TRUE, nullptr);
        if (!playbin || !preview) {
            failed_ = true;
            return;
        }
        g_object_set(playbin, "uri", address.c_str(), "video-sink", video, nullptr);
        if (sound) {
            g_object_set(playbin, "audio-sink", sound, nullptr);
        }
        pipeline_ = std::make_unique<GstCameraPipeline>(
            playbin, preview,
            GstCameraPipeline::Callbacks{
                .frame = [this](GdkTexture* frame) { window_.showFrame(frame); },
                .failed =
                    [this](const std::string& reason) {
                        consoleLog("uexVideo.open: " + reason);
                        closeLater();
                    },
                .ended = [this] { closeLater(); },
                .scanned = {}});
        gst_object_unref(preview);
    }

    void open() {
        window_.present();
        window_.list();
        std::string reason = "the player cannot be built";
        // failed_ is tested first because pipeline_ is null when the constructor gave up.
        if (failed_ || !pipeline_->start(&reason)) {
            consoleLog("uexVideo.open: " + reason);
            closeLater();
        }
    }

  private:
    // The exchange lets closed run only once, even if the button is pressed while a deferred close
    // is waiting. It comes last, as it may destroy this screen.
    void close() {
        window_.close();
        pipeline_.reset();
        if (std::function<void()> closed = std::exchange(closed_, nullptr)) {
            closed();
        }
    }
    // Not from inside the pipeline's own callbacks.
    void closeLater() {
        // The window goes at once; the pipeline is destroyed later, and not at all through this
        // call if the screen has gone by then.
        window_.close();
        runSoonWhile(lifetime_.weak(), [this] { close(); });
    }

    std::function<void()> closed_;
    bool failed_ = false;
    CaptureWindow window_;
    // Declared after window_, so it is destroyed first and its frame callback cannot reach a
    // destroyed window.
    std::unique_ptr<GstCameraPipeline> pipeline_;
    Lifetime lifetime_;
};

}  // namespace

std::unique_ptr<PlayerScreen> GstVideoPlayer::showPlayer(const std::string& address,
                                                         std::function<void()> closed) {
    auto screen =
        std::make_unique<PlayerWindow>(parent_, screens_, address, audioSink_, std::move(closed));
    screen->open();
    return screen;
}

}  // namespace tessera::gtk
