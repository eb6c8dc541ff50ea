#pragma once

#include <gtk/gtk.h>

#include <string>

#include "backends/gtk/ModalScreens.h"
#include "platform/CaptureDevice.h"

namespace tessera::gtk {

// The player on GStreamer's playbin: frames from an appsink drawn into a texture, sound
// to the setting audio.sink (a pipeline fragment; autoaudiosink when empty). The screen
// is the size of the device, titled with the address, with 完成; it closes itself at the
// end of the stream and on an error. Listed in the modal screens while shown.
class GstVideoPlayer final : public VideoPlayer {
  public:
    GstVideoPlayer(GtkWindow* parent, ModalScreens* screens, std::string audioSink)
        : parent_(parent), screens_(screens), audioSink_(std::move(audioSink)) {}
    void setParent(GtkWindow* parent) { parent_ = parent; }

    std::unique_ptr<PlayerScreen> showPlayer(const std::string& address,
                                             std::function<void()> closed) override;

  private:
    GtkWindow* parent_;
    ModalScreens* screens_;
    std::string audioSink_;
};

}  // namespace tessera::gtk
