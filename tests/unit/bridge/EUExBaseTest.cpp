/*
 * Tests the plug-in base class against a fake page: the callback statements it writes, the check
 * of argument counts before a method runs, and the table that maps method names to methods. A
 * command goes in through doAction; what came of it is read from the plug-in's log, the page's
 * statements or the captured console lines. The last three tests need no view and check how
 * Arguments turns text into integers, numbers and lists.
 */
#include "bridge/EUExBase.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "RecordingPlugin.h"
#include "browser/EBrowserView.h"
#include "doubles/ConsoleCapture.h"
#include "doubles/TestPlatform.h"

namespace tessera {
namespace {

using testing::FakeWebContent;

// Members are built in the order they are declared, and that order matters: the view needs the
// platform doubles, page refers to the web content the view has just made, and the plug-in is
// installed in the view's registry. Destruction runs backwards, so the view goes before the
// console, the log and the platform.
class PluginBase : public ::testing::Test {
  protected:
    // The tests compare the whole list of statements, so anything sent during set-up is dropped
    // first.
    PluginBase() { page.clearStatements(); }

    testing::TestPlatform test;
    testing::ConsoleCapture console;
    std::shared_ptr<testing::PluginLog> log = std::make_shared<testing::PluginLog>();
    EBrowserView view{Rect{0, 0, 320, 480},  nullptr, nullptr, nullptr, "root",
                      F_EBRW_VIEW_TYPE_MAIN, nullptr};
    FakeWebContent& page = *test.webContents.last();
    // The view's registry owns the plug-in; this reference holds only while the plug-in stays
    // registered under "uexTest".
    testing::RecordingPlugin& plugin = testing::installRecordingPlugin(view, "uexTest", 0, log);
};

TEST_F(PluginBase, FormattersWriteTheExactStatements) {
    // The three values written are operation id, data type and data. Here kNoOpId becomes 0,
    // Integer becomes 2 and kFailed becomes 1, without quotes because the data is a number.
    plugin.jsSuccessWithName("uexZip.cbUnZip", kNoOpId, DataType::Integer, kFailed);
    plugin.jsFailedWithOpId(kNoOpId, Fault(1260201));
    plugin.jsSuccessWithName("uexFileMgr.cbReadFile", OpId(7), DataType::Text,
                             std::optional<std::string>("abc"));
    // An id read from the text "7" is written like OpId(7), and a missing text becomes the quoted
    // word (null), so the callback still runs.
    plugin.jsSuccessWithName("uexFileMgr.cbReadFile", OpId::fromText("7"), DataType::Text,
                             std::nullopt);
    // The text "x" holds no number, so the id is written as 0. JSON is passed as a quoted string,
    // not as an object.
    plugin.jsSuccessWithName("uexA.cbJson", OpId::fromText("x"), DataType::Json,
                             std::optional<std::string>("{}"));

    EXPECT_EQ(page.statements(),
              (std::vector<std::string>{
                  "if(uexZip.cbUnZip!=null){uexZip.cbUnZip(0,2,1);}",
                  "if(uexTessera.cbError!=null){uexTessera.cbError(0,1260201,'参数错误');}",
                  "if(uexFileMgr.cbReadFile!=null){uexFileMgr.cbReadFile(7,0,'abc');}",
                  "if(uexFileMgr.cbReadFile!=null){uexFileMgr.cbReadFile(7,0,'(null)');}",
                  "if(uexA.cbJson!=null){uexA.cbJson(0,1,'{}');}"}));
    // Callbacks never wait for the page.
    for (const auto& evaluation : page.evaluations()) {
        EXPECT_FALSE(evaluation.waited);
    }
}

TEST_F(PluginBase, TextsBetweenQuotesCannotEndTheLiteral) {
    // The bytes E2 80 A8 and E2 80 A9 are U+2028 and U+2029, which older JavaScript treats as line
    // ends inside a string. The literal is cut after each because the following "d" and "e" are
    // hex digits and would be read as part of the \x escape.
    const std::string text =
        "it's\na\\b\rc\xE2\x80\xA8"
        "d\xE2\x80\xA9"
        "e";
    plugin.jsSuccessWithName("uexA.cb", OpId(1), DataType::Text, std::optional<std::string>(text));
    // A fault's description is percent-encoded, so it is decoded first and escaped afterwards;
    // both roads must end in the same escaped text.
    plugin.jsFailedWithOpId(OpId(2), Fault(1090101, "it%27s%0Aa%5Cb%0Dc%E2%80%A8d%E2%80%A9e"));

    const std::string escaped = "it\\'s\\na\\\\b\\rc\\u2028d\\u2029e";
    EXPECT_EQ(page.statements(), (std::vector<std::string>{
                                     "if(uexA.cb!=null){uexA.cb(1,0,'" + escaped + "');}",
                                     "if(uexTessera.cbError!=null){uexTessera.cbError(2,1090101,'" +
                                         escaped + "');}"}));
}

// "% w" is not an escape and %FF is not UTF-8. The error callback is still sent with its code;
// only the description is lost.
TEST_F(PluginBase, AnErrorDescriptionThatDoesNotDecodeIsWrittenAsNull) {
    plugin.jsFailedWithOpId(kNoOpId, Fault(1260201, "100% wrong"));
    plugin.jsFailedWithOpId(kNoOpId, Fault(1260201, "%FF"));
    EXPECT_EQ(page.statements(),
              (std::vector<std::string>(
                  2, "if(uexTessera.cbError!=null){uexTessera.cbError(0,1260201,'(null)');}")));
}

TEST_F(PluginBase, AMethodRunsOnlyWithTheArgumentsItNeeds) {
    // "two" is registered as needing two arguments and gets one, so it does not run; the console
    // line must name the method and both counts, 2 and 1.
    plugin.doAction({"uexTest", "two", {"only"}});
    EXPECT_TRUE(log->calls.empty());
    ASSERT_EQ(console.lines().size(), 1u);
    const std::string& line = console.lines()[0];
    EXPECT_NE(line.find("uexTest.two"), std::string::npos) << line;
    EXPECT_NE(line.find('2'), std::string::npos) << line;
    EXPECT_NE(line.find('1'), std::string::npos) << line;
    // The argument itself is not written out.
    EXPECT_EQ(line.find("only"), std::string::npos) << line;

    // Arguments beyond those a method reads are ignored; optional ones may be missing.
    plugin.doAction({"uexTest", "two", {"a", "b", "extra"}});
    plugin.doAction({"uexTest", "run", {}});
    plugin.doAction({"uexTest", "callback", {"x"}});
    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.two(a|b)", "uexTest.run()",
                                                    "uexTest.callback(x)"}));
    EXPECT_EQ(console.lines().size(), 1u);
}

// Names are matched with their case, so "Run" does not find "run". Unlike a missing argument, an
// unknown name leaves no console line.
TEST_F(PluginBase, UnknownMethodsAreIgnored) {
    plugin.doAction({"uexTest", "Run", {}});
    plugin.doAction({"uexTest", "", {}});
    plugin.doAction({});
    EXPECT_TRUE(log->calls.empty());
    EXPECT_TRUE(console.lines().empty());
}

// A plug-in whose table has a row for a method that is not built yet.
class HalfBuiltPlugin final : public EUExBase {
  public:
    static const MethodTable& methods() {
        // Each row gives a name, an index and a method; the number of required arguments is not
        // written down but follows from the method's parameters.
        static const MethodTable table = MethodTable::of<HalfBuiltPlugin>({
            {"built", 0, &HalfBuiltPlugin::built},
            {"later", 4, kNotBuiltYet},
        });
        return table;
    }
    explicit HalfBuiltPlugin(PageChannel& page) : EUExBase(page, methods()) {}
    // Records the item count and the optional text, so "a,b,,c" gives "4" (the empty piece counts)
    // and an empty first argument followed by "more" gives "1+more".
    void built(const std::vector<std::string>& items, const std::optional<std::string>& extra) {
        calls.push_back(std::to_string(items.size()) + (extra ? "+" + *extra : ""));
    }
    std::vector<std::string> calls;
};

TEST_F(PluginBase, TheTableDerivesArityFromTheSignatureAndKeepsUnbuiltMethodsSilent) {
    HalfBuiltPlugin half(view);
    EXPECT_EQ(half.methodDict, (std::unordered_map<std::string, int>{{"built", 0}, {"later", 4}}));

    // A list parameter is a required argument split on ",".
    half.doAction({"uexHalf", "built", {"a,b,,c"}});
    half.doAction({"uexHalf", "built", {"", "more"}});
    half.doAction({"uexHalf", "built", {}});
    EXPECT_EQ(half.calls, (std::vector<std::string>{"4", "1+more"}));
    EXPECT_EQ(console.lines().size(), 1u);

    // A method without behaviour yet does what a name the plug-in does not know does.
    EXPECT_EQ(half.methodFor({"uexHalf", "later", {"1", "2", "3"}}), nullptr);
    half.doAction({"uexHalf", "later", {}});
    EXPECT_EQ(half.calls.size(), 2u);
    // The count stays at 1: an unbuilt method called without arguments is not reported either.
    EXPECT_EQ(console.lines().size(), 1u);
}

// Leading blanks and one sign are accepted, and reading stops at the first character that is not a
// digit: "0x10" gives 0 and "- 5" gives 0. Values out of range are clamped to INT_MAX or INT_MIN.
TEST(Arguments, ReadIntegersLikeAtoi) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"42", 42},
        {"  42abc", 42},
        {"\t-7", -7},
        {"+3", 3},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"1.9", 1},
        {"0x10", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"- 5", 0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(intValue(text), expected) << '"' << text << '"';
        EXPECT_EQ(Arguments{text}.integer(0), expected) << '"' << text << '"';
    }
}

// An exponent without digits is left unread, so "1e" is 1, and the words "nan" and "inf" count as
// no number. A value too large for a double becomes infinite.
TEST(Arguments, ReadNumbersIndependentlyOfTheLocale) {
    const std::vector<std::pair<std::string, double>> cases = {
        {"1.5", 1.5}, {"  -2.5e2x", -250}, {".5", 0.5},   {"3.", 3},  {"", 0},    {"abc", 0},
        {"1e", 1},    {"-0.25", -0.25},    {"7e-1", 0.7}, {"nan", 0}, {"inf", 0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_DOUBLE_EQ(doubleValue(text), expected) << '"' << text << '"';
    }
    EXPECT_TRUE(std::isinf(doubleValue("1e400")));
}

TEST(Arguments, ReadByPositionWithoutReadingPastTheEnd) {
    Arguments args{"a,b,,c", ""};
    EXPECT_EQ(args.size(), 2u);
    EXPECT_TRUE(args.has(1));
    EXPECT_FALSE(args.has(2));
    EXPECT_EQ(args.optional(2), std::nullopt);
    EXPECT_EQ(args.integer(5, -1), -1);
    EXPECT_EQ(args.integer(1, -1), 0);  // present but empty: 0, not the fallback
    EXPECT_DOUBLE_EQ(args.number(9, 2.5), 2.5);
    EXPECT_EQ(args.list(0), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(args.list(1), (std::vector<std::string>{""}));
    // A missing argument gives an empty list, while one that is present but empty gives a list
    // holding one empty string.
    EXPECT_TRUE(args.list(2).empty());
    EXPECT_EQ(Arguments{}.size(), 0u);
}

}  // namespace
}  // namespace tessera
