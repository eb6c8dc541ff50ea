#pragma once

#include <string>

#include "backends/gtk/GstAudioScreens.h"
#include "platform/AudioPlayer.h"

namespace tessera::gtk {

// Sound through GStreamer's playbin to the setting audio.sink (a pipeline fragment;
// autoaudiosink when empty). A track prerolls in the background; a pooled sound is
// prerolled before it is handed out, which is quick for the short sounds it is meant for.
// The list player and the recorder are windows modal to the parent, listed in the modal
// screens; the recorder records from audio.source (autoaudiosrc when empty).
class GstAudioPlayer final : public AudioPlayer {
  public:
    explicit GstAudioPlayer(AudioScreenPlace place) : place_(std::move(place)) {}
    void setParent(GtkWindow* parent) { place_.parent = parent; }

    std::unique_ptr<AudioTrack> open(const std::string& file,
                                     std::function<void()> finished) override;
    std::unique_ptr<PooledSound> loadSound(const std::string& file) override;
    std::unique_ptr<AudioScreen> showPlaylist(std::vector<PlaylistRow> rows) override {
        return showPlaylistWindow(place_, std::move(rows));
    }
    std::unique_ptr<AudioScreen> showRecorder(const std::string& target,
                                              RecorderCallbacks callbacks) override {
        return showRecorderWindow(place_, target, std::move(callbacks));
    }

  private:
    AudioScreenPlace place_;
};

}  // namespace tessera::gtk
