#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexSMS, which is to let a page prepare a text message in the message composer,
// where the user sends it.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExSMS : public EUExBase {
  public:
    explicit EUExSMS(PageChannel& page);
};

}  // namespace tessera
