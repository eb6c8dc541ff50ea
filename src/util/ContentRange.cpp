/*
 * Parses a Content-Range value strictly from left to right. The helpers take a view by reference
 * and cut off what they have consumed, so each check starts where the previous one stopped and the
 * final test for emptiness catches leftovers. Fields are filled only once their part has passed,
 * and a failure anywhere gives no value rather than a partial range.
 */
#include "util/ContentRange.h"

namespace tessera {

namespace {

// Reads decimal digits at the front of text into value; false without a digit or when
// the number does not fit in 64 bits.
bool readNumber(std::string_view& text, uint64_t& value) {
    size_t digits = 0;
    value = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        uint64_t digit = static_cast<uint64_t>(text[digits] - '0');
        // Tested before multiplying, because unsigned overflow would wrap silently. With
        // 1844674407370955161 read so far, a 5 still fits and gives UINT64_MAX, while a 6 is
        // refused.
        if (value > (UINT64_MAX - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
        ++digits;
    }
    text.remove_prefix(digits);
    return digits > 0;
}

bool skip(std::string_view& text, char expected) {
    // A mismatch leaves the text untouched, which lets the caller try "*" first and then read a
    // number.
    if (text.empty() || text.front() != expected) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

void trim(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
}

}  // namespace

std::optional<ContentRange> parseContentRange(std::string_view value) {
    trim(value);
    constexpr std::string_view kUnit = "bytes";
    if (value.size() < kUnit.size()) {
        return std::nullopt;
    }
    for (size_t i = 0; i < kUnit.size(); ++i) {
        char c = value[i];
        if ((c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) != kUnit[i]) {
            return std::nullopt;
        }
    }
    value.remove_prefix(kUnit.size());
    if (!skip(value, ' ')) {
        return std::nullopt;
    }
    while (skip(value, ' ')) {
    }
    ContentRange range;
    if (skip(value, '*')) {
        uint64_t size = 0;
        if (!skip(value, '/') || !readNumber(value, size) || !value.empty()) {
            return std::nullopt;
        }
        range.completeLength = size;
        return range;
    }
    uint64_t first = 0;
    uint64_t last = 0;
    if (!readNumber(value, first) || !skip(value, '-') || !readNumber(value, last) ||
        !skip(value, '/') || last < first) {
        return std::nullopt;
    }
    range.first = first;
    range.last = last;
    if (!skip(value, '*')) {
        uint64_t size = 0;
        // Positions count from zero, so last must stay below the size: "0-99/100" passes and
        // "0-100/100" does not.
        if (!readNumber(value, size) || last >= size) {
            return std::nullopt;
        }
        range.completeLength = size;
    }
    if (!value.empty()) {
        return std::nullopt;
    }
    return range;
}

}  // namespace tessera
