#pragma once

#include <memory>
#include <string>

#include "bridge/EUExBase.h"

namespace tessera {

class BarCodeScanner;
struct ScannedCode;

// The script object uexScanner: a camera reader that decodes a barcode or a QR code
// (zbar, interleaved 2 of 5 off) and answers the page once with the first code's text and
// symbology, {"code": ..., "type": ...}. Cancelling answers nothing.
class EUExScanner : public EUExBase {
  public:
    explicit EUExScanner(PageChannel& page);
    ~EUExScanner() override;
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::Capture};

    // A second open while the reader is shown closes it with no answer first.
    void open();

    // Closes the reader of the page that goes; what it decodes afterwards answers nothing.
    void clean() override;

    // The answer for a decoded code: its text as received text (NUL, CR and LF left out;
    // "" for bytes that are not UTF-8) and its symbology, as JSON.
    static std::string resultJson(const ScannedCode& code);
    void sendCode(const ScannedCode& code);

    std::unique_ptr<BarCodeScanner> scannerObj;
};

}  // namespace tessera
