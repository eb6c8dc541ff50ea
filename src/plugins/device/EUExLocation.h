#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexLocation, which is to stream the device's position to a page as events and
// turn a coordinate into a postal address.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExLocation : public EUExBase {
  public:
    explicit EUExLocation(PageChannel& page);
    static const MethodTable kMethods;
};

}  // namespace tessera
