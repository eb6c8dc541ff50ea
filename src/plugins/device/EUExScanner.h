#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexScanner: opens a full-screen camera reader that decodes a barcode or a
// QR code and answers the page with the code's text and its symbology.
class EUExScanner : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kOpen = 0,
    };

    explicit EUExScanner(PageChannel& page);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
