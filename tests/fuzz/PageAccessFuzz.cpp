// Page addresses come from pages: whatever a page navigates to is judged by the bridge's
// access rule. It must answer for any text without crashing, and a text that is not a
// web address of an allowed origin must never be let in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/PageAccess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> allowed = {"http://127.0.0.1:8080", "https://example.com"};
    const std::string origin = tessera::webOrigin(text);
    const bool let = tessera::pageMayUseBridge(text, nullptr, allowed);
    if (let && text.rfind("file:", 0) != 0 && origin != "http://127.0.0.1:8080" &&
        origin != "https://example.com") {
        __builtin_trap();
    }
    return 0;
}
