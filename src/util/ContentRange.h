#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessera {

// An HTTP Content-Range header of a byte range (RFC 9110, 14.4): "bytes first-last/size"
// of a 206 reply, or "bytes */size" of a 416 reply. The size may be "*" (unknown) in the
// first form.
struct ContentRange {
    // Absent in the "*/size" form, which names no range.
    std::optional<uint64_t> first;
    std::optional<uint64_t> last;
    std::optional<uint64_t> completeLength;

    bool operator==(const ContentRange&) const = default;
};

// Reads the header's value; no value when it is not a well-formed byte range (another
// unit, missing parts, a last before its first or not below the complete length, numbers
// that do not fit in 64 bits, anything after the value but spaces).
std::optional<ContentRange> parseContentRange(std::string_view value);

}  // namespace tessera
