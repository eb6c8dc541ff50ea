#include <gtest/gtest.h>

#include "bridge/Command.h"
#include "util/BUtility.h"

namespace tessera {
namespace {

using Array = std::vector<std::string>;

struct Case {
    const char* url;
    Array expected;
};

class ConvertToArray : public ::testing::TestWithParam<Case> {};

TEST_P(ConvertToArray, SplitsSchemeHostAndDecodedArguments) {
    const Case& c = GetParam();
    std::optional<Array> array = BUtility::convertToArray(c.url);
    ASSERT_TRUE(array.has_value()) << c.url;
    EXPECT_EQ(*array, c.expected) << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    CommandUrls, ConvertToArray,
    ::testing::Values(
        // A command without arguments has no query.
        Case{"uex://uexWindow.close", {"uex", "uexWindow", "close"}},
        // A host without "." appends nothing for the host.
        Case{"uex://uexWindow?x", {"uex", "x"}},
        // Every component of the host is appended: c becomes the first argument.
        Case{"uex://uexA.b.c?1", {"uex", "uexA", "b", "c", "1"}},
        // Splitting happens before decoding.
        Case{"uex://uexZip.zip?a%26b%3Dc", {"uex", "uexZip", "zip", "a&b=c"}},
        Case{"uex://uexLog.sendLog?%E4%BD%A0", {"uex", "uexLog", "sendLog", "你"}},
        // Empty pieces stay.
        Case{"uex://uexA.b?a&&b", {"uex", "uexA", "b", "a", "", "b"}},
        Case{"uex://uexA.b?&", {"uex", "uexA", "b", "", ""}},
        // Names keep their case; no URL library lower-cases the host.
        Case{"uex://uexFileMgr.openFile?1&wgt%3A%2F%2Fa.txt&1",
             {"uex", "uexFileMgr", "openFile", "1", "wgt://a.txt", "1"}},
        // "+" is not a space; an encoded space is.
        Case{"uex://uexA.b?a+b%20c", {"uex", "uexA", "b", "a+b c"}},
        // An encoded "#" is part of the argument; a raw one starts a fragment.
        Case{"uex://uexA.b?x%23y", {"uex", "uexA", "b", "x#y"}},
        Case{"uex://uexA.b?x#y", {"uex", "uexA", "b", "x"}},
        // Other schemes convert the same way; the caller checks the scheme.
        Case{"http://www.example.com/index.html?q=1", {"http", "www", "example", "com", "q=1"}}));

TEST(ConvertToArrayFailures, NoValueForUndecodableArgumentsOrNonUrls) {
    for (const char* url : {
             "uex://uexA.b?%FF",     // not UTF-8
             "uex://uexA.b?ok&%C3",  // a truncated sequence in the second argument
             "uex://uexA.b?%E4%BD",  // a truncated character
             "uex://uexA.b?100%",    // a stray percent sign
             "uex://uexA.b?%zz",     // not an escape
             "uexWindow.close",      // no scheme
             "://uexA.b",            // empty scheme
             "1ex://uexA.b",         // a scheme must start with a letter
             "",
         }) {
        EXPECT_FALSE(BUtility::convertToArray(url).has_value()) << url;
    }
}

// A command URL is read once into a Command by the same rules; what is not a complete
// command is told apart, so each road can drop it the way it must.
TEST(CommandUrl, ReadsObjectMethodAndArgumentsOrSaysWhyNot) {
    using Kind = CommandUrl::Kind;
    struct Row {
        const char* url;
        Kind kind;
        Command command;
        const char* writtenName;
    };
    const Row rows[] = {
        {"uex://uexWindow.close", Kind::Command, {"uexWindow", "close", {}}, "uexWindow.close"},
        {"uex://uexA.b.c?1", Kind::Command, {"uexA", "b", {"c", "1"}}, "uexA.b.c"},
        {"uex://uexZip.zip?a%26b%3Dc&&",
         Kind::Command,
         {"uexZip", "zip", {"a&b=c", "", ""}},
         "uexZip.zip"},
        {"uex://uexWindow?x", Kind::Incomplete, {}, "uexWindow"},
        {"uex:", Kind::Incomplete, {}, ""},
        {"uex://uexA.b?ok&%FF", Kind::Undecodable, {}, "uexA.b"},
        {"UEX://uexA.b", Kind::NotACommand, {}, ""},
        {"http://uexA.b?1", Kind::NotACommand, {}, ""},
        {"not a url", Kind::NotACommand, {}, ""},
        {"", Kind::NotACommand, {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        CommandUrl parsed = CommandUrl::parse(row.url);
        EXPECT_EQ(parsed.kind, row.kind);
        EXPECT_EQ(parsed.command, row.command);
        EXPECT_EQ(parsed.writtenName, row.writtenName);
    }
    EXPECT_EQ(CommandUrl::parse("uex://uexA.b?x&y").command.toArray(),
              (std::vector<std::string>{"uex", "uexA", "b", "x", "y"}));
}

}  // namespace
}  // namespace tessera
