#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexSocketMgr, which is to give pages TCP client sockets and UDP sockets under
// operation ids, sending text and reporting what arrives as events.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExSocketMgr : public EUExBase {
  public:
    explicit EUExSocketMgr(PageChannel& page);
};

}  // namespace tessera
