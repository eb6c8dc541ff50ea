#include "plugins/device/BarCodeScanner.h"

#include "plugins/device/EUExScanner.h"

namespace tessera {

BarCodeScanner::~BarCodeScanner() = default;

void BarCodeScanner::openScannerWithEuex(EUExScanner& euex) {
    euexObj = &euex;
    showScanner();
}

void BarCodeScanner::showScanner() {
    // One answer at most: the screen reports the first symbol once and closes.
    screen_ = platform().capture->showScanner([this](ScannedCode code) {
        if (euexObj) {
            EUExScanner* euex = euexObj;
            euexObj = nullptr;
            euex->sendCode(code);
        }
    });
}

}  // namespace tessera
