#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexContact, which is to give a page the address book: the contact picker, and
// adding, deleting, modifying and searching entries by name, each change asked of the user first.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUEXContact : public EUExBase {
  public:
    explicit EUEXContact(PageChannel& page);
};

}  // namespace tessera
