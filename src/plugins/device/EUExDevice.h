#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexDevice, which is to answer a page's questions about the device, one fact per
// call, and make the device vibrate.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExDevice : public EUExBase {
  public:
    explicit EUExDevice(PageChannel& page);
};

}  // namespace tessera
