/*
 * Owns a page's barcode reader and turns what it decodes into the page's answer. Opening builds a
 * reader and hands it this object; a code passed to sendCode becomes JSON text and goes to the
 * callback.
 */
#include "plugins/device/EUExScanner.h"

#include <nlohmann/json.hpp>

#include "plugins/device/BarCodeScanner.h"
#include "util/BUtility.h"

namespace tessera {

namespace {
constexpr std::string_view kCbOpen = "uexScanner.cbOpen";
}

const MethodTable EUExScanner::kMethods = MethodTable::of<EUExScanner>({
    {"open", 0, &EUExScanner::open},
});

EUExScanner::EUExScanner(PageChannel& page) : EUExBase(page, kMethods) {}

EUExScanner::~EUExScanner() = default;

void EUExScanner::open() {
    scannerObj.reset();
    scannerObj = std::make_unique<BarCodeScanner>();
    scannerObj->openScannerWithEuex(*this);
}

void EUExScanner::clean() {
    scannerObj.reset();
}

std::string EUExScanner::resultJson(const ScannedCode& code) {
    nlohmann::json result = {
        {"code", BUtility::getTransferredString(code.data).value_or("")},
        {"type", code.type},
    };
    // Bytes of the type that are not UTF-8 become replacement characters; the default handler
    // would throw here.
    return result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void EUExScanner::sendCode(const ScannedCode& code) {
    jsSuccessWithName(kCbOpen, kNoOpId, DataType::Json, resultJson(code));
}

}  // namespace tessera
