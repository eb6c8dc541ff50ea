#pragma once

#include <memory>

#include "platform/CaptureDevice.h"

namespace tessera {

class EUExScanner;

// The reader screen of one uexScanner.open. Destroying it closes the screen; a code
// decoded afterwards reaches no one.
class BarCodeScanner {
  public:
    BarCodeScanner() = default;
    ~BarCodeScanner();
    BarCodeScanner(const BarCodeScanner&) = delete;
    BarCodeScanner& operator=(const BarCodeScanner&) = delete;

    void openScannerWithEuex(EUExScanner& euex);
    void showScanner();

  private:
    std::unique_ptr<CaptureScreen> screen_;
    EUExScanner* euexObj = nullptr;
};

}  // namespace tessera
