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
