#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/CaptureDevice.h"

namespace tessera {

class EUExVideo;

// The clip screen of one uexVideo.record. The clip is recorded into a hidden file in the
// video folder and moved over the next name when the user keeps it; the hidden file is
// removed when the recording is cancelled, fails or is closed (destroying the worker).
class RecordVideo {
  public:
    explicit RecordVideo(EUExVideo& euex);  // initWithEuex:
    ~RecordVideo();
    RecordVideo(const RecordVideo&) = delete;
    RecordVideo& operator=(const RecordVideo&) = delete;

    // Without a camera: nothing. A widget that cannot store clips (a plug-in widget):
    // 1210205 and no screen.
    void openVideoRecord();

    // The path of the next clip name; no value when the widget has no video folder.
    std::optional<std::string> getSavename();

    // Moves the recorded clip over the next name and answers its path, or 1210205.
    void saveMovie(const std::string& recorded);

  private:
    void finished(ClipOutcome outcome);
    void removeRecording();

    std::unique_ptr<CaptureScreen> screen_;
    std::string recording_;
    EUExVideo& euexObj;
};

}  // namespace tessera
