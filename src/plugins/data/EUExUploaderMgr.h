#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexUploaderMgr, which is to upload one file as an HTTP form post under an
// operation id and report its progress and the server's answer.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExUploaderMgr : public EUExBase {
  public:
    explicit EUExUploaderMgr(PageChannel& page);
};

}  // namespace tessera
