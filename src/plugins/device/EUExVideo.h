#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexVideo: lets a page record a video clip, stored in the widget's video
// folder under the next name of its rolling counter, and play a video file or stream.
class EUExVideo : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kOpen = 0,
        kRecord = 1,
    };

    explicit EUExVideo(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
