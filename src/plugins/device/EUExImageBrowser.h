#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexImageBrowser, which is to let the user pick a picture from the photo
// library, reported by path, and show a set of pictures full screen.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExImageBrowser : public EUExBase {
  public:
    explicit EUExImageBrowser(PageChannel& page);
    static const MethodTable kMethods;
};

}  // namespace tessera
