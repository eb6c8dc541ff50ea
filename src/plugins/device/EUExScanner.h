#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexScanner, which is to open a full-screen camera reader that decodes a barcode
// or a QR code and answer the page with the code's text and symbology.
// None of this is built yet: the methods keep their script names and indexes, and a command for any
// of them is ignored like a name the object does not know.
class EUExScanner : public EUExBase {
  public:
    explicit EUExScanner(PageChannel& page);
    static const MethodTable kMethods;
};

}  // namespace tessera
