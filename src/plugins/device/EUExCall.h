#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexCall, which is to let a page start a telephone call, through the system's
// own prompt or after a confirmation dialog.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExCall : public EUExBase {
  public:
    explicit EUExCall(PageChannel& page);
};

}  // namespace tessera
