#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexCamera, which is to let a page take a photo with the camera, stored in the
// widget's photo folder under the next name of a rolling counter and reported by path.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExCamera : public EUExBase {
  public:
    explicit EUExCamera(PageChannel& page);
    static const MethodTable kMethods;
};

}  // namespace tessera
