// Fuzzes the UTF-8 check every page argument passes: on any bytes it must judge exactly
// as GLib's validator does (well-formed, no NUL byte), which it replaced for speed.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "util/TextCoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool glib = g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
    if (tessera::isValidUtf8(text) != glib) {
        std::abort();
    }
    return 0;
}
