#include "util/NumberText.h"

#include <glib.h>

#include <climits>
#include <string>

namespace tessera {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Leading white space and one sign, as C's number readers skip them: the index of the
// first character after them.
size_t skipSpaceAndSign(std::string_view text, bool& negative) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

}  // namespace

// --- Number texts -----------------------------------------------------------------------

int intValue(std::string_view text) {
    bool negative = false;
    size_t i = skipSpaceAndSign(text, negative);
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Independent of the process locale, so "1.5" is one and a half everywhere.
double doubleValue(std::string_view text) {
    bool negative = false;
    size_t i = skipSpaceAndSign(text, negative);
    size_t start = i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t exponent = i + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        if (exponent < text.size() && isDigit(text[exponent])) {
            i = exponent;
            while (i < text.size() && isDigit(text[i])) {
                ++i;
            }
        }
    }
    // The prefix is checked above, so g_ascii_strtod sees a plain decimal number; it
    // gives infinity on overflow and zero on underflow.
    double value = g_ascii_strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
    return negative ? -value : value;
}

}  // namespace tessera
