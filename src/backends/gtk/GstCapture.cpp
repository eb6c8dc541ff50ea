/*
 * Opens the photo, clip and scanner screens on a camera and builds the GStreamer launch lines they
 * play. The show methods pick the source: a configured or monitored fragment opens the screen at
 * once, while the portal route puts a waiting screen in between, which opens the real one when a
 * PipeWire descriptor arrives. Inside a screen, window buttons and pipeline callbacks meet in a
 * few closing methods, which take the callback out of done_ before using it, so a caller is
 * answered at most once. Pipelines are torn down before the things they use, such as the output
 * file or the descriptor.
 */
#include "backends/gtk/GstCapture.h"

#include <glib/gstdio.h>
#include <gst/gst.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <utility>

#include "backends/gtk/CameraPortal.h"
#include "backends/gtk/CaptureWindow.h"
#include "backends/gtk/GstCameraPipeline.h"
#include "backends/gtk/GstCameraSources.h"
#include "util/GLibLifetime.h"
#include "util/Log.h"

namespace tessera::gtk {

namespace {

// Texts shown on screen. The button labels are also the keys passed to setSensitive, so two
// buttons of one window must not share a label.
constexpr const char* kPhotoTitle = "拍照";
constexpr const char* kTake = "拍照";
constexpr const char* kClipTitle = "录像";
constexpr const char* kRecord = "录制";
constexpr const char* kStop = "停止";
constexpr const char* kScanTitle = "扫描";
constexpr const char* kCancel = "取消";
constexpr const char* kNoCameraLine = "没有可用的摄像头";
constexpr const char* kRecordingText = "录制中";

// The preview branch: RGB frames at the source's size for the screen.
constexpr const char* kPreviewBranch =
    "videoconvert ! video/x-raw,format=RGB ! appsink name=preview max-buffers=1 drop=true";

// A file path as a quoted launch-line value.
std::string quoted(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// --- Photo ----------------------------------------------------------------------------

class PhotoScreen final : public CaptureScreen {
  public:
    // The pipeline's callbacks draw into window_, so window_ is declared before pipeline_: it is
    // built first and destroyed after it.
    PhotoScreen(GtkWindow* parent, ModalScreens* screens, const std::string& source,
                PhotoCallback done)
        : done_(std::move(done)),
          window_(parent, screens, kPhotoTitle,
                  {{kTake, [this] { take(); }}, {kCancel, [this] { end(PhotoOutcome{}); }}},
                  [this] { end(PhotoOutcome{}); }),
          pipeline_(std::make_unique<GstCameraPipeline>(
              GstCapture::previewPipeline(source),
              GstCameraPipeline::Callbacks{
                  .frame = [this](GdkTexture* frame) { shown(frame); },
                  .failed = [this](const std::string& reason) { failed(reason); },
                  .ended = [this] { failed("the camera stopped"); },
                  .scanned = {}})) {}

    void open() {
        // Taking stays disabled until shown() has had a frame, because before that lastFrame() may
        // have nothing to give.
        window_.setSensitive(kTake, false);
        window_.present();
        std::string reason;
        if (!pipeline_->start(&reason)) {
            failed(reason);
        }
    }

  private:
    void shown(GdkTexture* frame) {
        window_.showFrame(frame);
        window_.setSensitive(kTake, true);
        window_.list();
    }
    void take() {
        // With no pipeline or no full frame yet the press is ignored and the screen stays open.
        std::optional<PixelImage> frame = pipeline_ ? pipeline_->lastFrame() : std::nullopt;
        if (!frame) {
            return;
        }
        end(PhotoOutcome{PhotoOutcome::Kind::Taken, std::move(*frame)});
    }
    void failed(const std::string& reason) {
        consoleLog("uexCamera.open: " + reason);
        end(PhotoOutcome{PhotoOutcome::Kind::Failed, {}});
    }
    // Closes the screen, then (on the next turn) turns the camera off and answers; the
    // answer may destroy this object.
    void end(PhotoOutcome outcome) {
        // The first outcome wins: done_ is emptied below, so a later cancel, failure or close
        // finds nothing to answer.
        if (!done_) {
            return;
        }
        // The callback and the image move into shared storage owned by the queued work, not by
        // this screen. They outlive the screen if the answer destroys it, and copying the queued
        // function does not copy the image.
        auto answer = std::make_shared<std::pair<PhotoCallback, PhotoOutcome>>(
            std::exchange(done_, nullptr), std::move(outcome));
        window_.close();
        // Queued because end() can be reached from the pipeline's own failed or ended callback,
        // where destroying the pipeline would pull it away from under its caller. It also means
        // that a failed start inside open() is answered only after the show method has returned
        // the screen.
        runSoonWhile(lifetime_.weak(), [this, answer] {
            pipeline_.reset();
            answer->first(std::move(answer->second));
        });
    }

    PhotoCallback done_;
    CaptureWindow window_;
    std::unique_ptr<GstCameraPipeline> pipeline_;
    // Declared last and so destroyed first: work queued on its weak handle loses that handle
    // before the pipeline and the window go.
    Lifetime lifetime_;
};

// --- Clip -----------------------------------------------------------------------------

class ClipScreen final : public CaptureScreen {
  public:
    ClipScreen(GtkWindow* parent, ModalScreens* screens, std::string source,
               std::string audioSource, std::string target, ClipCallback done)
        : source_(std::move(source)),
          audioSource_(std::move(audioSource)),
          target_(std::move(target)),
          done_(std::move(done)),
          window_(parent, screens, kClipTitle,
                  {{kRecord, [this] { record(); }},
                   {kStop, [this] { stopRecording(); }},
                   {kCancel, [this] { end(ClipOutcome::Cancelled); }}},
                  [this] { end(ClipOutcome::Cancelled); }) {}

    // The target is removed whatever the outcome, even Kept, so the receiver of Kept must have
    // moved or copied the file before it destroys this screen. The pipeline goes first, so that
    // nothing is still writing the file.
    ~ClipScreen() override {
        pipeline_.reset();
        g_remove(target_.c_str());
    }

    void open() {
        window_.setSensitive(kRecord, false);
        window_.setSensitive(kStop, false);
        window_.present();
        run(GstCapture::previewPipeline(source_));
    }

  private:
    // The video at the source's largest size up to 1280x720.
    std::string recordingPipeline() const {
        // One camera stream is split by the tee, with a queue on each branch so that preview and
        // encoding run on threads of their own. The ranges with square pixels let videoscale
        // shrink large frames in proportion: 1920x1080 fits as 1280x720, both sides scaled by two
        // thirds.
        std::string line = source_ +
                           " ! videoconvert ! videoscale ! "
                           "video/x-raw,width=[1,1280],height=[1,720],pixel-aspect-ratio=1/1 ! "
                           "tee name=t t. ! queue name=previewin ! " +
                           kPreviewBranch +
                           " t. ! queue name=recordin ! videoconvert ! jpegenc ! qtmux name=mux ! "
                           "filesink location=" +
                           quoted(target_);
        // The sound is a second chain in the same launch line, which joins the video through the
        // muxer's name, so "mux" here must match the name given to qtmux above.
        if (!audioSource_.empty()) {
            line += " " + audioSource_ +
                    " ! queue name=audioin ! audioconvert ! audioresample ! "
                    "audio/x-raw,format=S16LE ! queue ! mux.";
        }
        return line;
    }

    void run(const std::string& description) {
        // Assigning the new object destroys the previous pipeline, which stops it, before start()
        // is called below. The preview has therefore let go of the camera when the recording
        // pipeline opens it.
        pipeline_ = std::make_unique<GstCameraPipeline>(
            description, GstCameraPipeline::Callbacks{
                             .frame = [this](GdkTexture* frame) { shown(frame); },
                             .failed = [this](const std::string& reason) { failed(reason); },
                             .ended = [this] { ended(); },
                             .scanned = {}});
        std::string reason;
        if (!pipeline_->start(&reason)) {
            failed(reason);
        }
    }

    void shown(GdkTexture* frame) {
        window_.showFrame(frame);
        // The same handler serves both pipelines: before recording a frame makes Record usable,
        // and afterwards a frame makes Stop usable.
        if (recording_) {
            window_.setText(kRecordingText);
            window_.setSensitive(kStop, true);
        } else {
            window_.setSensitive(kRecord, true);
        }
        window_.list();
    }
    void record() {
        if (recording_) {
            return;
        }
        // Never set back to false, so one screen makes one clip.
        recording_ = true;
        window_.setSensitive(kRecord, false);
        // The preview pipeline gives way to one that also records.
        post([this] { run(recordingPipeline()); });
    }
    void stopRecording() {
        if (!recording_ || stopping_) {
            return;
        }
        // Set before finish(), because ended() reads it to tell a requested end from a camera that
        // stopped by itself.
        stopping_ = true;
        window_.close();
        // The pipeline must run on to its end of stream: qtmux completes the file's index only
        // then, and a clip cut off earlier would not play. The answer comes later, through
        // ended().
        pipeline_->finish();
    }
    void ended() {
        if (stopping_) {
            // Queued because the pipeline is still calling this method. It is destroyed before the
            // Kept answer, so the file is closed when the caller gets it.
            post([this] {
                pipeline_.reset();
                end(ClipOutcome::Kept);
            });
        } else {
            failed("the camera stopped");
        }
    }
    void failed(const std::string& reason) {
        consoleLog("uexVideo.record: " + reason);
        // The order matters: the pipeline stops writing, then the partial file is removed, then
        // the caller is told. Queueing also keeps the answer from arriving while open() is still
        // running.
        post([this] {
            pipeline_.reset();
            g_remove(target_.c_str());
            end(ClipOutcome::Failed);
        });
    }
    void end(ClipOutcome outcome) {
        // Moved to a local so that a second call finds done_ empty and answers nobody.
        ClipCallback done = std::move(done_);
        done_ = nullptr;
        window_.close();
        // For Kept the pipeline is already gone, since ended() reset it. Otherwise it is dropped
        // on a later turn.
        if (outcome != ClipOutcome::Kept) {
            post([this] { pipeline_.reset(); });
        }
        // Called last, since the callback may destroy this screen and no member is touched after
        // it.
        if (done) {
            done(outcome);
        }
    }
    void post(std::function<void()> work) { runSoonWhile(lifetime_.weak(), std::move(work)); }

    std::string source_;
    std::string audioSource_;
    std::string target_;
    ClipCallback done_;
    CaptureWindow window_;
    std::unique_ptr<GstCameraPipeline> pipeline_;
    bool recording_ = false;
    bool stopping_ = false;
    Lifetime lifetime_;
};

// --- Scanner --------------------------------------------------------------------------

class ScannerScreen final : public CaptureScreen {
  public:
    ScannerScreen(GtkWindow* parent, ModalScreens* screens, const std::string& source,
                  ScanCallback done)
        : done_(std::move(done)),
          window_(parent, screens, kScanTitle, {{kCancel, [this] { cancel(); }}},
                  [this] { cancel(); }) {
        // Without a source pipeline_ stays null. open() then shows the no-camera line, and the
        // user leaves with Cancel.
        if (source.empty()) {
            return;
        }
        pipeline_ = std::make_unique<GstCameraPipeline>(
            GstCapture::scannerPipeline(source),
            GstCameraPipeline::Callbacks{
                .frame = [this](GdkTexture* frame) { window_.showFrame(frame); },
                .failed = [this](const std::string& reason) { failed(reason); },
                .ended = [this] { failed("the camera stopped"); },
                .scanned = [this](ScannedCode code) { scanned(std::move(code)); }});
    }

    void open() {
        window_.present();
        window_.list();
        if (!pipeline_) {
            window_.showLine(kNoCameraLine);
            return;
        }
        std::string reason;
        if (!pipeline_->start(&reason)) {
            failed(reason);
        }
    }

  private:
    void scanned(ScannedCode code) {
        // The callback is taken out first and called last, when the window is closed and the
        // camera is off, so it is free to destroy this screen.
        ScanCallback done = std::move(done_);
        done_ = nullptr;
        window_.close();
        pipeline_.reset();  // joins the worker; nothing more is decoded
        if (done) {
            done(std::move(code));
        }
    }
    void cancel() {
        // Cancelling drops the callback uncalled; the caller hears nothing.
        done_ = nullptr;
        window_.close();
        pipeline_.reset();
    }
    // The camera was found but would not start: the screen closes and answers nothing.
    void failed(const std::string& reason) {
        consoleLog("uexScanner.open: " + reason);
        done_ = nullptr;
        window_.close();
        // Queued because the pipeline itself may be the caller, through its failed or ended
        // callback.
        runSoonWhile(lifetime_.weak(), [this] { pipeline_.reset(); });
    }

    ScanCallback done_;
    CaptureWindow window_;
    std::unique_ptr<GstCameraPipeline> pipeline_;
    Lifetime lifetime_;
};

// --- Through the camera portal -----------------------------------------------------------

// A screen that waits for the camera portal's answer, then opens the real screen on the
// PipeWire connection the portal handed over (kept open while the screen lives).
class PortalScreen final : public CaptureScreen {
  public:
    using Open = std::function<std::unique_ptr<CaptureScreen>(const std::string& source)>;
    PortalScreen(Open open, std::function<void()> refused)
        : open_(std::move(open)),
          refused_(std::move(refused)),
          portal_(std::make_unique<CameraPortal>([this](int fd) { answered(fd); })) {}
    ~PortalScreen() override {
        // The order is needed: the inner screen's pipeline reads from fd_, so it must be gone
        // before the descriptor is closed.
        screen_.reset();
        portal_.reset();
        if (fd_ >= 0) {
            close(fd_);
        }
    }

  private:
    void answered(int fd) {
        // A negative descriptor means that access was not given, so no inner screen is opened.
        if (fd < 0) {
            refused_();
            return;
        }
        // Owned from here on and closed by the destructor. Descriptor 7, for example, gives the
        // source "pipewiresrc fd=7".
        fd_ = fd;
        screen_ = open_("pipewiresrc fd=" + std::to_string(fd));
    }

    Open open_;
    std::function<void()> refused_;
    std::unique_ptr<CameraPortal> portal_;
    std::unique_ptr<CaptureScreen> screen_;
    int fd_ = -1;
};

}  // namespace

std::string GstCapture::previewPipeline(const std::string& source) {
    return source + " ! " + kPreviewBranch;
}

std::string GstCapture::scannerPipeline(const std::string& source) {
    // The scan queue holds one buffer and drops the old one when a new one arrives, so slow
    // decoding never holds up the preview. With sync=false frames are handed over without waiting
    // for their display time. The sink names are the ones GstCameraPipeline expects.
    return source + " ! videoconvert ! tee name=t t. ! queue ! " + kPreviewBranch +
           " t. ! queue leaky=downstream max-size-buffers=1 ! videoconvert ! "
           "video/x-raw,format=GRAY8 ! appsink name=scan max-buffers=1 drop=true sync=false";
}

GstCapture::GstCapture(GtkWindow* parent, ModalScreens* screens, CameraSources sources)
    : parent_(parent), screens_(screens), sources_(std::move(sources)) {}

std::string GstCapture::configuredSource() const {
    std::string configured = sources_.cameraSource;
    // Trims both ends. For a blank setting the first erase gets npos and clears everything; the
    // second search then also gives npos, and npos + 1 wraps to 0, which is a valid position in an
    // empty string.
    configured.erase(0, configured.find_first_not_of(" \t\n"));
    configured.erase(configured.find_last_not_of(" \t\n") + 1);
    return configured;
}

std::string GstCapture::sourceFragment() {
    std::string configured = configuredSource();
    if (!configured.empty()) {
        // A configured V4L2 source counts only if the kernel lists a capture device. If not, the
        // result is empty, with no fallback to the monitor.
        if (g_str_has_prefix(configured.c_str(), "v4l2src") && !hasV4l2Camera(sources_.v4l2Root)) {
            return {};
        }
        return configured;
    }
    return monitoredCameraSource();
}

bool GstCapture::cameraExists() {
    // True only says that there is a camera to ask for; the portal can still refuse when a screen
    // is opened.
    if (usePortal()) {
        return true;
    }
    return !sourceFragment().empty();
}

bool GstCapture::usePortal() const {
    // A configured source takes precedence, and the portal is then not even queried.
    return configuredSource().empty() && CameraPortal::cameraPresent();
}

std::unique_ptr<CaptureScreen> GstCapture::showPhotoScreen(PhotoCallback done) {
    // Captures the pointers instead of this, so a late portal answer does not depend on the
    // GstCapture object.
    auto open = [parent = parent_, screens = screens_](const std::string& source,
                                                       PhotoCallback done) {
        auto screen = std::make_unique<PhotoScreen>(parent, screens, source, std::move(done));
        screen->open();
        return screen;
    };
    if (!usePortal()) {
        return open(sourceFragment(), std::move(done));
    }
    // Both portal callbacks may need done, but only one gets to use it. They share one slot, and
    // whichever runs first empties it, so the caller is not answered twice.
    auto slot = std::make_shared<PhotoCallback>(std::move(done));
    return std::make_unique<PortalScreen>(
        [open, slot](const std::string& source) {
            return open(source, std::exchange(*slot, nullptr));
        },
        [slot] {
            if (PhotoCallback done = std::exchange(*slot, nullptr)) {
                done(PhotoOutcome{PhotoOutcome::Kind::Failed, {}});
            }
        });
}

std::unique_ptr<CaptureScreen> GstCapture::showClipScreen(const std::string& target,
                                                          ClipCallback done) {
    // The target and the audio source are copied in, because the portal may answer long after this
    // call has returned.
    auto open = [parent = parent_, screens = screens_, audio = sources_.audioSource, target](
                    const std::string& source, ClipCallback done) {
        auto screen =
            std::make_unique<ClipScreen>(parent, screens, source, audio, target, std::move(done));
        screen->open();
        return screen;
    };
    if (!usePortal()) {
        return open(sourceFragment(), std::move(done));
    }
    auto slot = std::make_shared<ClipCallback>(std::move(done));
    return std::make_unique<PortalScreen>(
        [open, slot](const std::string& source) {
            return open(source, std::exchange(*slot, nullptr));
        },
        [slot] {
            // A refusal is reported as Failed, and only if the opening callback has not already
            // taken the slot.
            if (ClipCallback done = std::exchange(*slot, nullptr)) {
                done(ClipOutcome::Failed);
            }
        });
}

std::unique_ptr<CaptureScreen> GstCapture::showScanner(ScanCallback done) {
    auto open = [parent = parent_, screens = screens_](const std::string& source,
                                                       ScanCallback done) {
        auto screen = std::make_unique<ScannerScreen>(parent, screens, source, std::move(done));
        screen->open();
        return screen;
    };
    if (!usePortal()) {
        // An empty source is passed on deliberately: the scanner screen still opens and says that
        // there is no camera.
        return open(sourceFragment(), std::move(done));
    }
    auto slot = std::make_shared<ScanCallback>(std::move(done));
    // Refused: the scanner answers nothing.
    return std::make_unique<PortalScreen>(
        [open, slot](const std::string& source) {
            return open(source, std::exchange(*slot, nullptr));
        },
        [slot] { *slot = nullptr; });
}

}  // namespace tessera::gtk
