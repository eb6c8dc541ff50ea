#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexJabber, which is to be the XMPP client of pages: logging in, chat messages
// and files, incoming messages and file offers as events.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExJabber : public EUExBase {
  public:
    explicit EUExJabber(PageChannel& page);
};

}  // namespace tessera
