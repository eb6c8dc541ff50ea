#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/CaptureDevice.h"

namespace tessera {

class EUExVideo;

// The player of one uexVideo.open. Destroying it stops playback and closes the screen.
class MediaPlayer {
  public:
    explicit MediaPlayer(EUExVideo& euex);  // initWithEuex:
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // Plays what the page's path names: an http: or https: address as it is, else a
    // local file the page may read (1210102 when it may not or there is none); 1210103
    // when no address can be formed. The page is not told when playback ends.
    void open(const std::string& pagePath);

    // The address to play for a resolved web address: characters that may not stand in
    // an address (the resolution decoded "%20" to a space) escaped again; no value when
    // it still does not parse as an address with a scheme.
    static std::optional<std::string> webAddress(const std::string& resolved);

  private:
    std::unique_ptr<PlayerScreen> screen_;
    EUExVideo& euexObj;
};

}  // namespace tessera
