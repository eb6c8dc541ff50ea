#pragma once

#include <memory>
#include <string>

#include "bridge/ArgumentReaders.h"
#include "bridge/EUExBase.h"

namespace tessera {

class MediaPlayer;
class RecordVideo;

// The script object uexVideo: the page records a clip on the clip screen, stored in the
// widget's video folder under the next name of a rolling counter and reported by path,
// and plays a video file or a web address in the player.
class EUExVideo : public EUExBase {
  public:
    explicit EUExVideo(PageChannel& page);
    ~EUExVideo() override;
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::Capture, Service::VideoPlayer};

    // A second open or record while one of the plug-in's screens is shown closes it with
    // no answer first: never two screens of one plug-in.
    void open(const Filled<std::string>& path);
    void record();

    // Closes the recorder (its unfinished clip removed) and the player, with no answer.
    void clean() override;

    // The answers of the workers.
    void sendClip(const std::string& path);
    void sendFault(int code);

    std::unique_ptr<RecordVideo> rVideoObj;
    std::unique_ptr<MediaPlayer> mPlayerObj;

  private:
    void closeScreens();
};

}  // namespace tessera
