#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessera {

// Percent-decodes the text and checks that the bytes form UTF-8. A text whose escapes
// do not decode to valid UTF-8 (or that is itself not UTF-8) gives no value.
std::optional<std::string> percentDecodeUtf8(std::string_view text);

// Percent-encodes every byte outside the unreserved set of URLs and the characters of
// alsoKept.
std::string percentEncode(std::string_view text, std::string_view alsoKept = {});

// Escapes a text for use between single quotes in a script statement: backslash, single
// quote, line feed, carriage return and the script line separators U+2028 and U+2029 are
// written as escape sequences, so the page receives the text exactly and no data can
// end the literal.
std::string escapeScriptString(std::string_view text);

// Well-formed UTF-8 without NUL bytes: no overlong form, no surrogate, nothing beyond
// U+10FFFF, no sequence cut short.
bool isValidUtf8(std::string_view text);

// The value of one hexadecimal digit (either case), or -1.
int hexDigitValue(char c);

}  // namespace tessera
