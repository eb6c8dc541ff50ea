// Fuzzes the reading of Content-Range headers from download replies: any bytes must give
// a range that holds together, or nothing, and never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "util/ContentRange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<tessera::ContentRange> range = tessera::parseContentRange(text);
    if (range) {
        // A range has both ends or neither, ends in order and inside the complete length;
        // the form without a range always names the complete length.
        if (range->first.has_value() != range->last.has_value()) {
            std::abort();
        }
        if (range->first && *range->last < *range->first) {
            std::abort();
        }
        if (range->first && range->completeLength && *range->last >= *range->completeLength) {
            std::abort();
        }
        if (!range->first && !range->completeLength) {
            std::abort();
        }
    }
    return 0;
}
