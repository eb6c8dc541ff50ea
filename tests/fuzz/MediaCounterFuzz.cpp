// Fuzzes what the camera plug-ins read from outside: the text of a counter file (any
// bytes a user or another program left there) and the bytes of a decoded barcode. The
// next counter never overflows and always gives a four-digit name; the scanner's answer is
// always JSON whose "code" is the code's text without NUL, CR and LF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/CaptureDevice.h"
#include "plugins/device/EUExScanner.h"
#include "plugins/device/MediaNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    int64_t next = tessera::nextCounter(bytes);
    std::string name = tessera::mediaFileName(tessera::kPhotoKind, next);
    if (name.size() != std::string("IMG0000.JPG").size() || !name.starts_with("IMG")) {
        std::abort();
    }
    nlohmann::json answer =
        nlohmann::json::parse(tessera::EUExScanner::resultJson({"QR-Code", bytes}), nullptr, false);
    if (answer.is_discarded() || !answer["code"].is_string() || answer["type"] != "QR-Code") {
        std::abort();
    }
    const std::string code = answer["code"].get<std::string>();
    if (code.find_first_of(std::string("\0\r\n", 3)) != std::string::npos) {
        std::abort();
    }
    return 0;
}
