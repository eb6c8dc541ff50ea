#pragma once

#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtk/gtk.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/CaptureDevice.h"

namespace tessera::gtk {

// One running camera pipeline: a launch description with an appsink named "preview"
// (RGB frames, drawn into a GTK texture on the main thread, the newest kept as the last
// full frame) and optionally one named "scan" (GRAY8 frames decoded by zbar on a worker
// thread; of the frames that arrive while one is being scanned, all but the newest are
// dropped, and the newest is scanned next). All callbacks run
// on the main thread and never after the pipeline is destroyed; destroying it stops the
// pipeline and joins the worker.
class GstCameraPipeline {
  public:
    struct Callbacks {
        std::function<void(GdkTexture* frame)> frame;  // a new preview frame
        std::function<void(const std::string& reason)> failed;
        std::function<void()> ended;                    // end of stream
        std::function<void(ScannedCode code)> scanned;  // the first code, once
    };

    GstCameraPipeline(std::string description, Callbacks callbacks);
    // A pipeline built by the caller (owned from here on) whose preview sink sits where a
    // name lookup does not find it before it plays (a playbin's video sink).
    GstCameraPipeline(GstElement* pipeline, GstElement* preview, Callbacks callbacks);
    ~GstCameraPipeline();
    GstCameraPipeline(const GstCameraPipeline&) = delete;
    GstCameraPipeline& operator=(const GstCameraPipeline&) = delete;

    // Builds and starts the pipeline; false (and no callback) when it cannot be built or
    // refuses to start, with the reason.
    bool start(std::string* reason);
    // Asks the sources to finish: `ended` follows once the sinks have all of it.
    void finish();
    // The newest full preview frame, at the source's size.
    std::optional<PixelImage> lastFrame() const;
    // Preview frames handed to the screen so far.
    uint64_t framesShown() const { return framesShown_; }
    // Frames the worker has scanned so far.
    uint64_t framesScanned() const;

  private:
    struct Shared;
    static GstFlowReturn onPreviewSample(GstElement* sink, gpointer data);
    static GstFlowReturn onScanSample(GstElement* sink, gpointer data);
    static gboolean onBusMessage(GstBus*, GstMessage* message, gpointer data);
    void showNewest();
    void scanLoop();
    void stop();

    std::string description_;
    Callbacks callbacks_;
    std::shared_ptr<Shared> shared_;
    GstElement* pipeline_ = nullptr;
    GstElement* preview_ = nullptr;
    guint busWatch_ = 0;
    uint64_t framesShown_ = 0;
    GstCaps* previewCaps_ = nullptr;
    GstVideoInfo previewInfo_ = {};
    std::thread worker_;
};

}  // namespace tessera::gtk
