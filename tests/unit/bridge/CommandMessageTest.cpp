#include "bridge/CommandMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessera {
namespace {

PostedValue text(std::string value) {
    return PostedValue::ofText(std::move(value));
}
PostedValue list(std::vector<PostedValue> items) {
    return PostedValue::ofList(std::move(items));
}
PostedValue texts(std::vector<std::string> values) {
    std::vector<PostedValue> items;
    for (std::string& value : values) {
        items.push_back(text(std::move(value)));
    }
    return list(std::move(items));
}

TEST(CommandMessage, ReadsTheTokenThenCommandsAsValuesAndAsUrlsInOrder) {
    const std::string big(3 * 1024 * 1024, 'x');
    CommandMessage message = CommandMessage::read(list({
        text("tok1"),
        text("uex://uexLog.sendLog?a%26b"),
        texts({"uexFileMgr", "writeFile", "1", "", big}),
        texts({"uexLog", "sendLog"}),
    }));
    ASSERT_EQ(message.refusal, "");
    EXPECT_EQ(message.pageToken, "tok1");
    ASSERT_EQ(message.entries.size(), 3u);
    EXPECT_FALSE(message.entries[0].command);
    EXPECT_EQ(message.entries[0].url, "uex://uexLog.sendLog?a%26b");
    ASSERT_TRUE(message.entries[1].command);
    EXPECT_EQ(*message.entries[1].command,
              (Command{"uexFileMgr", "writeFile", Arguments{"1", "", big}}));
    EXPECT_FALSE(message.entries[1].undecodable);
    ASSERT_TRUE(message.entries[2].command);
    EXPECT_EQ(message.entries[2].command->arguments.size(), 0u);
}

// A command whose texts are not UTF-8 (a NUL byte included, which no decoded command URL
// holds either) is kept without its arguments, to be dropped where its URL form is; the
// rest of the message still runs.
TEST(CommandMessage, ArgumentsThatAreNotUtf8MakeTheirCommandUndecodable) {
    for (const std::string& bad :
         {std::string("a\0b", 3), std::string("\xC3\x28"), std::string("\xED\xA0\x80")}) {
        CommandMessage message = CommandMessage::read(
            list({text("t"), texts({"uexLog", "sendLog", "fine", bad}), texts({"uexLog", "b"})}));
        ASSERT_EQ(message.refusal, "");
        ASSERT_EQ(message.entries.size(), 2u);
        ASSERT_TRUE(message.entries[0].command);
        EXPECT_TRUE(message.entries[0].undecodable);
        EXPECT_EQ(message.entries[0].command->name(), "uexLog.sendLog");
        EXPECT_EQ(message.entries[0].command->arguments.size(), 0u);
        EXPECT_FALSE(message.entries[1].undecodable);
    }
}

// The text form as the bridge script writes it: lengths in UTF-16 code units, the last
// text starred.
std::string units(const std::string& value) {
    size_t count = 0;
    for (unsigned char byte : value) {
        count += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
    }
    return std::to_string(count) + ":";
}

TEST(CommandMessage, ReadsTheTextFormAsTheListItFrames) {
    const std::string big = std::string(1024 * 1024, 'x') + "桥\xF0\x9F\x8C\x89" + "y";
    const std::string framed = units("tok1") + "tok1" + "u" + units("uex://a.b?%26") +
                               "uex://a.b?%26" + "c4:" + units("uexFileMgr") + "uexFileMgr" +
                               units("writeFile") + "writeFile" + units(big) + big +
                               "0:" + "c3:" + units("uexLog") + "uexLog" + units("sendLog") +
                               "sendLog" + "*\xE4\xB8\xAD:9:" + std::string("\0", 1);
    CommandMessage message = CommandMessage::read(text(framed));
    ASSERT_EQ(message.refusal, "");
    EXPECT_EQ(message.pageToken, "tok1");
    ASSERT_EQ(message.entries.size(), 3u);
    EXPECT_EQ(message.entries[0].url, "uex://a.b?%26");
    ASSERT_TRUE(message.entries[1].command);
    EXPECT_EQ(*message.entries[1].command,
              (Command{"uexFileMgr", "writeFile", Arguments{big, ""}}));
    // The last text runs to the end, whatever it holds (here a NUL: undecodable).
    ASSERT_TRUE(message.entries[2].command);
    EXPECT_TRUE(message.entries[2].undecodable);
    EXPECT_EQ(message.entries[2].command->name(), "uexLog.sendLog");
    EXPECT_EQ(CommandMessage::unframe("1:t" + std::string("c2:6:uexLog*x")).items.size(), 2u);
}

TEST(CommandMessage, RefusesTextsThatBreakTheForm) {
    const char* const texts[] = {
        "",
        "t",                           // no length
        "1:",                          // a text shorter than its length
        "2:tc2:6:uexLog*a",            // the token's length runs into the next field
        "1:tx2:6:uexLog*a",            // an entry of no known kind
        "1:tc3:6:uexLog*a",            // the last text comes before the command's end
        "1:tc2:6:uexLog7:sendLo",      // a text that runs beyond the message
        "1:tc99999999999:6:uexLog*a",  // a number too long
        "1:tc:6:uexLog*a",             // a count without digits
        "1:tc2:1:\xF0\x9F\x8C\x89*a",  // a length that splits a pair
        "1:tc2:6:uexLog1:\xF0\x9F\x8C\x89",
        "*tc2:6:uexLog*a",  // the token starred: nothing may follow
    };
    for (const char* framed : texts) {
        CommandMessage message = CommandMessage::read(text(framed));
        EXPECT_NE(message.refusal, "") << framed;
        EXPECT_TRUE(message.entries.empty()) << framed;
    }
}

// A message the bridge script never posts is refused whole, with a reason for the console.
TEST(CommandMessage, RefusesMessagesOfAnyOtherForm) {
    struct Case {
        const char* what;
        PostedValue message;
    };
    std::vector<Case> cases;
    cases.push_back({"a text", text("uex://uexLog.sendLog")});
    cases.push_back({"nothing", PostedValue{}});
    cases.push_back({"a token alone", list({text("t")})});
    cases.push_back({"an empty list", list({})});
    cases.push_back({"a token that is a list", list({texts({"t"}), text("uex://a.b")})});
    cases.push_back({"an entry that is neither", list({text("t"), PostedValue{}})});
    cases.push_back({"a command without a method", list({text("t"), texts({"uexLog"})})});
    cases.push_back({"an empty method", list({text("t"), texts({"uexLog", ""})})});
    cases.push_back({"a dotted object", list({text("t"), texts({"uexLog.x", "sendLog"})})});
    cases.push_back({"a method with a query", list({text("t"), texts({"uexLog", "send?a"})})});
    cases.push_back({"an argument that is a list",
                     list({text("t"), list({text("uexLog"), text("sendLog"), texts({"a"})})})});
    cases.push_back({"a good command before a bad one",
                     list({text("t"), texts({"uexLog", "sendLog"}), list({PostedValue{}})})});
    for (Case& c : cases) {
        CommandMessage message = CommandMessage::read(std::move(c.message));
        EXPECT_NE(message.refusal, "") << c.what;
        EXPECT_TRUE(message.entries.empty()) << c.what;
    }
}

}  // namespace
}  // namespace tessera
