#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexControl, which is to open native date and time pickers preset to a moment
// and answer the page with the moment the user chose.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExControl : public EUExBase {
  public:
    explicit EUExControl(PageChannel& page);
    static const MethodTable kMethods;
};

}  // namespace tessera
