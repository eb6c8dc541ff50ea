#pragma once

#include <string>

#include "platform/AudioPlayer.h"

namespace tessera::gtk {

// Sound through GStreamer's playbin to the setting audio.sink (a pipeline fragment;
// autoaudiosink when empty). A track prerolls in the background; a pooled sound is
// prerolled before it is handed out, which is quick for the short sounds it is meant for.
class GstAudioPlayer final : public AudioPlayer {
  public:
    explicit GstAudioPlayer(std::string audioSink) : audioSink_(std::move(audioSink)) {}

    std::unique_ptr<AudioTrack> open(const std::string& file,
                                     std::function<void()> finished) override;
    std::unique_ptr<PooledSound> loadSound(const std::string& file) override;

  private:
    std::string audioSink_;
};

}  // namespace tessera::gtk
