#pragma once

#include <gtk/gtk.h>

#include <string>

#include "backends/gtk/ModalScreens.h"
#include "platform/CaptureDevice.h"

namespace tessera::gtk {

// Where frames come from: the setting camera.source (a pipeline fragment) when set;
// otherwise the desktop portal's camera when it offers one (AccessCamera, then the PipeWire
// connection it hands over, for pipewiresrc); otherwise the first video source GStreamer's
// device monitor finds (a PipeWire camera node, else a V4L2 camera), which is prepared,
// never started, to be found.
struct CameraSources {
    std::string cameraSource;    // the setting, "" when not set
    std::string audioSource;     // the setting audio.source, "" for clips without sound
    std::string v4l2Root = "/";  // where /sys/class/video4linux is read (tests)
};

// The camera screens on GStreamer: preview frames from an appsink drawn into a texture
// (GTK 4 on this system has no video sink of its own), photos from the last full frame,
// clips as MJPEG and PCM in a QuickTime movie (qtmux), codes read by zbar. Each screen is
// modal to the application window and listed in the modal screens once it shows its first
// frame (the scanner without a camera: at once).
class GstCapture final : public CaptureDevice {
  public:
    GstCapture(GtkWindow* parent, ModalScreens* screens, CameraSources sources);
    void setParent(GtkWindow* parent) { parent_ = parent; }

    bool cameraExists() override;
    std::unique_ptr<CaptureScreen> showPhotoScreen(PhotoCallback done) override;
    std::unique_ptr<CaptureScreen> showClipScreen(const std::string& target,
                                                  ClipCallback done) override;
    std::unique_ptr<CaptureScreen> showScanner(ScanCallback done) override;

    // The pipeline fragment that produces the camera's frames without the portal; "" without
    // a camera.
    std::string sourceFragment();

    // The pipelines of the screens for a source fragment: the preview alone, and the
    // preview beside the scanner's GRAY8 frames (appsinks "preview" and "scan").
    static std::string previewPipeline(const std::string& source);
    static std::string scannerPipeline(const std::string& source);

  private:
    std::string configuredSource() const;
    // No source is configured and the desktop portal offers a camera.
    bool usePortal() const;

    GtkWindow* parent_;
    ModalScreens* screens_;
    CameraSources sources_;
};

}  // namespace tessera::gtk
