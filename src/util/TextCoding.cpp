/*
 * Converts text between plain UTF-8, the percent-encoded form of URLs and the body of a
 * single-quoted script literal, keeping no state between calls. Decoding is strict: a bad escape,
 * or a result that is not UTF-8, gives no value instead of a partial text. Encoding and escaping
 * take any bytes and have no failure result.
 */
#include "util/TextCoding.h"

#include <glib.h>

namespace tessera {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool isValidUtf8(std::string_view text) {
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

std::optional<std::string> percentDecodeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: in "%41" the last index is 2 and passes, while
            // "%4" stops here before reading past the end.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            int high = hexDigitValue(text[i + 1]);
            int low = hexDigitValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // "%4a" gives 4 * 16 + 10 = 74, the letter J.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    // Checked once at the end because one character may span several escapes: "%C3%A9" is valid
    // only as a pair.
    if (!isValidUtf8(out)) {
        return std::nullopt;
    }
    return out;
}

std::string percentEncode(std::string_view text, std::string_view alsoKept) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // The bytes are taken as unsigned so that c >> 4 stays within 0 to 15; a negative char would
    // index outside kHex.
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~' ||
                          alsoKept.find(static_cast<char>(c)) != std::string_view::npos;
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string escapeScriptString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            // Each continue goes on with the for loop, so an escaped byte does not also reach the
            // plain append at the end.
            case '\\':
                out += "\\\\";
                continue;
            case '\'':
                out += "\\'";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            default:
                break;
        }
        // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
            unsigned char last = static_cast<unsigned char>(text[i + 2]);
            if (last == 0xA8 || last == 0xA9) {
                out += last == 0xA8 ? "\\u2028" : "\\u2029";
                i += 2;
                continue;
            }
        }
        out += static_cast<char>(c);
    }
    return out;
}

}  // namespace tessera
