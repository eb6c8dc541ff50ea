#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexEmail, which is to let a page prepare an e-mail with a recipient, a subject,
// a text and one attached file for the user to send.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExEMail : public EUExBase {
  public:
    explicit EUExEMail(PageChannel& page);
};

}  // namespace tessera
