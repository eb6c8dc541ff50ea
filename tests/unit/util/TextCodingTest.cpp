/*
 * Pins down conversions between raw bytes, URLs and script source: percent-encoding and its
 * decoding, escaping for a script string literal, and UTF-8 validation. Tables give exact inputs
 * and results, the encoder's output is fed back through the decoder, and the validator is compared
 * with GLib's on random bytes. The tests share no state, so their order does not matter.
 */
#include "util/TextCoding.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

namespace tessera {
namespace {

TEST(PercentDecodeUtf8, DecodesEscapesOfUtf8Text) {
    // A plus sign stays a plus instead of turning into a space, and hex digits count in either
    // case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},   {"plain", "plain"}, {"a%26b%3Dc", "a&b=c"}, {"%E4%BD%A0%e5%a5%bd", "你好"},
        {"+", "+"}, {"%25", "%"},       {"你", "你"},  // already UTF-8
    };
    for (const auto& [encoded, decoded] : cases) {
        EXPECT_EQ(percentDecodeUtf8(encoded), decoded) << encoded;
    }
}

TEST(PercentDecodeUtf8, RefusesWhatIsNotUtf8OrNotAnEscape) {
    // The first three are well-formed escapes whose bytes are not UTF-8, the next four are cut-off
    // or non-hex escapes, and the last is a raw lead byte without its continuation, so unescaped
    // input is checked too.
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
    // The second argument adds characters to leave unescaped; without it the asterisk becomes %2A.
    EXPECT_EQ(percentEncode("3*4 ", "*"), "3*4%20");
    EXPECT_EQ(percentEncode("3*4"), "3%2A4");
}

TEST(EscapeScriptString, WritesEveryCharacterThatCouldEndTheLiteralAsAnEscape) {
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
    using namespace std::string_literals;
    // The row that starts with 7F joins the lowest and highest code points of the two-, three- and
    // four-byte forms. The s suffix keeps the NUL bytes inside the strings, where a plain literal
    // would end at the first one.
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"你好", true},
        {"plain ASCII text longer than one word of eight bytes", true},
        {"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},
        {"\xED\x9F\xBF\xEE\x80\x80", true},  // around the surrogates
        {"\xFF", false},
        {"\xE4\xBD", false},              // cut short
        {"twelve bytes\xE4\xBD", false},  // cut short after a word of ASCII
        {"\xC0\xAF", false},              // overlong "/"
        {"\xC1\xBF", false},
        {"\xE0\x9F\xBF", false},      // overlong three bytes
        {"\xF0\x8F\xBF\xBF", false},  // overlong four bytes
        {"\xED\xA0\x80", false},      // a lone surrogate
        {"\xED\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},          // a continuation alone
        {"\xE4\x41\xA0", false},  // a lead followed by ASCII
        {"\xF0\x90\x41\x80", false},
        {"a\0b"s, false},  // NUL, alone and inside a word of ASCII
        {"ASCII ASCII\0ASCII ASCII"s, false},
        {"\0"s, false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(isValidUtf8(text), valid) << testing::PrintToString(text);
    }
}

// The same judgement as GLib's on every place a fault can sit in a word of eight bytes.
TEST(IsValidUtf8, AgreesWithGLibOnRandomBytes) {
    // The constant seed gives the same byte strings on every run, so a failure can be repeated.
    std::mt19937 random(29);
    // These bytes sit at the edges of the lead and continuation ranges, so random strings often
    // come close to valid sequences.
    const unsigned char alphabet[] = {'a',  0,    0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                      0xC2, 0xDF, 0xE0, 0xE4, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 24, 'x');
        for (char& c : text) {
            c = random() % 3 == 0 ? 'x' : static_cast<char>(alphabet[random() % sizeof(alphabet)]);
        }
        // Given an explicit length, GLib refuses NUL bytes, in line with the NUL rows above.
        const bool glib = g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
        ASSERT_EQ(isValidUtf8(text), glib) << testing::PrintToString(text);
    }
}

}  // namespace
}  // namespace tessera
