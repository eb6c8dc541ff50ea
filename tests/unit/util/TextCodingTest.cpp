/*
 * Checks the helpers that carry text through URLs and scripts: percent-decoding, its counterpart
 * percentEncode, escaping for a script string, and the UTF-8 test. Decoding is strict and gives
 * nullopt instead of a partial text, while encoding and escaping return a text for every input
 * shown.
 */
#include "util/TextCoding.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

TEST(PercentDecodeUtf8, DecodesEscapesOfUtf8Text) {
    // Hex digits may be in either case, and a plus stays a plus instead of turning into a space.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},   {"plain", "plain"}, {"a%26b%3Dc", "a&b=c"}, {"%E4%BD%A0%e5%a5%bd", "你好"},
        {"+", "+"}, {"%25", "%"},       {"你", "你"},  // already UTF-8
    };
    for (const auto& [encoded, decoded] : cases) {
        EXPECT_EQ(percentDecodeUtf8(encoded), decoded) << encoded;
    }
}

TEST(PercentDecodeUtf8, RefusesWhatIsNotUtf8OrNotAnEscape) {
    // Covers both reasons for refusal. "%C3%28" has well-formed escapes, but 28 cannot follow C3
    // in UTF-8; "50%" has an escape without digits. Bytes that were never escaped, as in the last
    // text, are checked too.
    for (const char* text : {"%FF", "%C3%28", "%E4%BD", "%", "%2", "%G0", "50%", "\xC3"}) {
        EXPECT_EQ(percentDecodeUtf8(text), std::nullopt) << text;
    }
}

TEST(PercentEncode, RoundTripsAnyText) {
    const std::string text = "a b&c=d/é%\n'";
    std::string encoded = percentEncode(text);
    EXPECT_EQ(encoded, "a%20b%26c%3Dd%2F%C3%A9%25%0A%27");
    EXPECT_EQ(percentDecodeUtf8(encoded), text);
    EXPECT_EQ(percentEncode("AZaz09-_.~"), "AZaz09-_.~");
    // The second argument names further characters to leave as they are, so the star stays here
    // and becomes %2A without it.
    EXPECT_EQ(percentEncode("3*4 ", "*"), "3*4%20");
    EXPECT_EQ(percentEncode("3*4"), "3%2A4");
}

TEST(EscapeScriptString, WritesEveryCharacterThatCouldEndTheLiteralAsAnEscape) {
    // Double quotes stay as they are, so the result fits only between single quotes. Backslashes
    // are escaped along with quotes: the two characters \' become four, and the quote cannot end
    // the literal.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"it's", "it\\'s"},
        {"a\\b", "a\\\\b"},
        {"line\nbreak", "line\\nbreak"},
        {"cr\rlf", "cr\\rlf"},
        {"\xE2\x80\xA8", "\\u2028"},
        {"\xE2\x80\xA9", "\\u2029"},
        {"\\'", "\\\\\\'"},
        {"\"double\"", "\"double\""},
        {"\xE2\x80\xA7", "\xE2\x80\xA7"},  // a neighbour of the separators stays
        {"你好", "你好"},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(escapeScriptString(text), escaped) << text;
    }
}

TEST(IsValidUtf8, TellsValidFromBrokenText) {
    EXPECT_TRUE(isValidUtf8(""));
    EXPECT_TRUE(isValidUtf8("你好"));
    EXPECT_FALSE(isValidUtf8("\xFF"));
    EXPECT_FALSE(isValidUtf8("\xE4\xBD"));
}

}  // namespace
}  // namespace tessera
