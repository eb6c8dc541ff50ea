#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexVideo, which is to let a page record a video clip, stored in the widget's
// video folder, and play a video file or stream.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExVideo : public EUExBase {
  public:
    explicit EUExVideo(PageChannel& page);
    static const MethodTable kMethods;
};

}  // namespace tessera
