// The bridge on the real engine: pages built on the bridge script reach plug-ins
// with every command, in order, with their arguments intact, and callbacks reach pages
// exactly.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PageHarness.h"
#include "bridge/EUExBase.h"
#include "bridge/EUExManager.h"

namespace tessera {
namespace {

// Stands in for uexLog and records every call it receives, with up to six arguments.
class RecordingPlugin final : public EUExBase {
  public:
    // Static, because the constructor passes the table to the base class before this object's own
    // members exist. The table is built once, on first use, and shared by later instances.
    static const MethodTable& methods() {
        static const MethodTable table =
            MethodTable::of<RecordingPlugin>({{"sendLog", 0, &RecordingPlugin::sendLog}});
        return table;
    }
    explicit RecordingPlugin(PageChannel& page) : EUExBase(page, methods()) { mType = 24; }
    std::vector<std::vector<std::string>> calls;
    // Answers each call with uexLog.cbSendLog(0, 0, first argument).
    bool answers = false;

    using Text = std::optional<std::string>;
    // Absent arguments are skipped and empty ones kept, so the length of a recorded call tells how
    // many arguments came: sendLog() records {}, while sendLog('') records {""}.
    void sendLog(const Text& a, const Text& b, const Text& c, const Text& d, const Text& e,
                 const Text& f) {
        std::vector<std::string> call;
        for (const Text* arg : {&a, &b, &c, &d, &e, &f}) {
            if (*arg) {
                call.push_back(**arg);
            }
        }
        // The answer is sent before the call is recorded, and it reaches the page on its own time.
        // A full calls list therefore does not show that the page has run its callbacks; a test
        // that needs them must wait for them separately.
        if (answers) {
            jsSuccessWithName("uexLog.cbSendLog", kNoOpId, DataType::Text, a);
        }
        calls.push_back(std::move(call));
    }
};

class BridgeE2ETest : public ::testing::Test {
  protected:
    // Swaps the recorder in under the name uexLog before a test loads its page. The manager takes
    // ownership, so recorder is a plain pointer that must not be deleted here and is usable only
    // while the harness's view keeps the plug-in.
    void SetUp() override {
        auto plugin = std::make_unique<RecordingPlugin>(harness.view());
        recorder = plugin.get();
        harness.view().meUExManager->replacePlugin("uexLog", std::move(plugin));
    }

    // The fixture is built anew for each test, so every test starts with its own view and an empty
    // list of calls.
    testing::PageHarness harness;
    RecordingPlugin* recorder = nullptr;
};

// One task issues 1,000 commands over every road: the plug-in objects, the queue kept by
// hand (taken along by the next plug-in call, or drained by the page), and at the end a
// navigation to a queued command URL (the direct road). Each runs once, in the page's
// order, and each answer's callback runs once, in the same order.
TEST_F(BridgeE2ETest, BurstOfCommandsInOneTaskArrivesCompletelyInOrder) {
    // The loop sends 0 to 998 by i % 4: 0 and 2 call the object, 1 leaves its command in the queue
    // for the next call (1 travels with 2), and 3 queues and drains at once. The last index, 998,
    // is a call and takes 997 along, so the queue is empty when 999 is pushed. The navigation then
    // names that same command URL, and 999 must still run only once.
    recorder->answers = true;
    auto url = harness.writePage(
        "burst.html", R"(<!doctype html><html><head><meta charset="utf-8"></head><body><script>
        window.answered = [];
        window.uexOnload = function () {
            uexLog.cbSendLog = function (opId, type, data) { window.answered.push(data); };
            for (var i = 0; i < 999; i++) {
                var road = i % 4;
                if (road === 0 || road === 2) {
                    uexLog.sendLog(i);
                } else {
                    uex.queue.commands.push(['uex://uexLog.sendLog?' + i]);
                    if (road === 3) { uex.queue.drain(); }
                }
            }
            uex.queue.commands.push(['uex://uexLog.sendLog?999']);
            location.href = 'uex://uexLog.sendLog?999';
        };
        </script></body></html>)");
    ASSERT_TRUE(harness.loadAndWait(url));
    ASSERT_TRUE(harness.runUntil([&] { return recorder->calls.size() >= 1000; }))
        << "only " << recorder->calls.size() << " commands arrived";
    std::string answered;
    // Gives an empty text until exactly 1000 answers are in, which the wait below reads as "not
    // yet". A surplus answer seen by then would also keep it empty and let the wait time out.
    const std::string allAnswered = "window.answered.length === 1000 ? window.answered.join() : ''";
    ASSERT_TRUE(harness.runUntil([&] {
        answered = harness.view().stringByEvaluatingJavaScriptFromString(allAnswered);
        return !answered.empty();
    }));
    // Let any duplicate that might still be on its way arrive before counting.
    harness.runUntil([] { return false; }, std::chrono::milliseconds(300));
    // Stops the test on a wrong count, so the loop below can index calls up to 999 without running
    // past the end.
    ASSERT_EQ(recorder->calls.size(), 1000u);
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(recorder->calls[i], std::vector<std::string>{std::to_string(i)}) << "at " << i;
        // Builds "0,1,2,...,999", the form join() gives, so that one comparison checks the number,
        // order and content of the callbacks.
        expected += (i > 0 ? "," : "") + std::to_string(i);
    }
    // Read again after the pause instead of reusing answered, so that a callback repeated late
    // shows up too.
    EXPECT_EQ(harness.view().stringByEvaluatingJavaScriptFromString("window.answered.join()"),
              expected);
}

TEST_F(BridgeE2ETest, CommandsIssuedFromCallbacksAndLaterTasksAllArrive) {
    auto url = harness.writePage(
        "later.html", R"(<!doctype html><html><head><meta charset="utf-8"></head><body><script>
        window.uexOnload = function () {
            uexLog.sendLog('first');
            setTimeout(function () { uexLog.sendLog('timer'); uexLog.sendLog('timer2'); }, 0);
            Promise.resolve().then(function () { uexLog.sendLog('microtask'); });
        };
        </script></body></html>)");
    ASSERT_TRUE(harness.loadAndWait(url));
    ASSERT_TRUE(harness.runUntil([&] { return recorder->calls.size() >= 4; }));
    harness.runUntil([] { return false; }, std::chrono::milliseconds(300));
    // The microtask comes second although the page sets it up after the timer: promise callbacks
    // run when the current script ends, before any timer task.
    std::vector<std::vector<std::string>> expected = {
        {"first"}, {"microtask"}, {"timer"}, {"timer2"}};
    EXPECT_EQ(recorder->calls, expected);
}

TEST_F(BridgeE2ETest, ArgumentsArriveDecoded) {
    auto url = harness.writePage(
        "args.html", R"(<!doctype html><html><head><meta charset="utf-8"></head><body><script>
        window.uexOnload = function () {
            uexLog.sendLog('a&b=c', '#?%', ' two  spaces ', '你好，世界', '', 'x+y');
            uexLog.sendLog();
        };
        </script></body></html>)");
    ASSERT_TRUE(harness.loadAndWait(url));
    ASSERT_TRUE(harness.runUntil([&] { return recorder->calls.size() >= 2; }));
    // The characters are those with a meaning in a command URL: & separates arguments, % starts an
    // escape, and + must not turn into a space. The empty fifth argument has to keep its place, or
    // "x+y" would move up.
    std::vector<std::string> expected = {"a&b=c", "#?%", " two  spaces ", "你好，世界", "", "x+y"};
    EXPECT_EQ(recorder->calls[0], expected);
    EXPECT_TRUE(recorder->calls[1].empty());
}

// The plug-in objects send arguments as the page's values turned into texts; each must
// read exactly as its command URL form (percent-encoded, queued by hand) always did, so
// every typed reader keeps its meaning ("" for a missing value, a number's script text,
// a list joined with ",").
TEST_F(BridgeE2ETest, ArgumentValuesReadAsTheirCommandUrlFormDid) {
    auto url = harness.writePage(
        "values.html", R"(<!doctype html><html><head><meta charset="utf-8"></head><body><script>
        window.uexOnload = function () {
            var values = [undefined, null, '', 0, -0, 7, 1.5, -2.25, 1e21, 1e-7, NaN, -Infinity,
                true, false, [1, 'a,b', [2, 3]], [], {}, { toString: function () { return 'own'; } },
                'a&b=c%20d#e?f', ' two  spaces ', '你好，世界', '\uD83D\uDE00', '+', '\u2028',
                // Too long to frame: its message goes as a list.
                '长\uD83C\uDF09'.repeat(6000)];
            values.forEach(function (v) { uexLog.sendLog(v, 'end'); });
            values.forEach(function (v) {
                var text = v === undefined || v === null ? '' : String(v);
                uex.queue.commands.push(['uex://uexLog.sendLog?' + encodeURIComponent(text) + '&end']);
            });
            uex.queue.drain();
            window.count = values.length;
            // No UTF-8 form: the call throws as encoding it did, and sends nothing.
            try { uexLog.sendLog('\uD800'); } catch (e) { window.thrown = e.name; }
            // A NUL is no text a command URL decodes to: that command is dropped alone.
            uexLog.sendLog('a\u0000b');
            // A URL queued by hand with a lone surrogate runs as it always did (in the
            // engine's UTF-8 form of it), and so does the command sharing its message.
            uex.queue.commands.push(['uex://uexLog.sendLog?\uD800']);
            uexLog.sendLog('last');
        };
        </script></body></html>)");
    ASSERT_TRUE(harness.loadAndWait(url));
    // std::stoi throws on an empty text, so uexOnload must have set window.count by the time
    // loadAndWait returns.
    const size_t count = static_cast<size_t>(
        std::stoi(harness.view().stringByEvaluatingJavaScriptFromString("window.count")));
    // Every value is sent twice, once through the object and once as a URL. The two extra calls
    // are the URL with the lone surrogate and 'last'; the call that throws and the one with the
    // NUL add nothing. With 25 values that makes 52.
    ASSERT_TRUE(harness.runUntil([&] { return recorder->calls.size() >= 2 * count + 2; }))
        << "only " << recorder->calls.size() << " commands arrived";
    harness.runUntil([] { return false; }, std::chrono::milliseconds(200));
    ASSERT_EQ(recorder->calls.size(), 2 * count + 2);
    for (size_t i = 0; i < count; ++i) {
        // The first half came through the object and the second through the queue, in the same
        // order, so value i pairs with count + i: undefined is calls[0] and calls[25].
        EXPECT_EQ(recorder->calls[i], recorder->calls[count + i]) << "value " << i;
    }
    using Call = std::vector<std::string>;
    // Equal halves could still both be wrong, so a few values are checked against fixed texts. The
    // indexes follow the page's list: 0 is undefined, 4 is -0, 8 is 1e21 and 14 is the nested
    // list, which String() flattens. A value added before them shifts these numbers.
    EXPECT_EQ(recorder->calls[0], (Call{"", "end"}));
    EXPECT_EQ(recorder->calls[4], (Call{"0", "end"}));
    EXPECT_EQ(recorder->calls[8], (Call{"1e+21", "end"}));
    EXPECT_EQ(recorder->calls[14], (Call{"1,a,b,2,3", "end"}));
    EXPECT_EQ(recorder->calls.back(), Call{"last"});
    EXPECT_EQ(harness.view().stringByEvaluatingJavaScriptFromString("window.thrown"), "URIError");
}

TEST_F(BridgeE2ETest, CallbackTextReachesThePageExactly) {
    auto url = harness.writePage(
        "callback.html", R"(<!doctype html><html><head><meta charset="utf-8"></head><body><script>
        window.uexOnload = function () {
            uexLog.cbText = function (opId, type, data) { window.received = data; };
        };
        </script></body></html>)");
    ASSERT_TRUE(harness.loadAndWait(url));
    // Quotes, line breaks, the backslash, U+2028 and U+2029 (written as UTF-8 bytes) and a closing
    // script tag can each end or alter a string literal or an inline script if they are passed on
    // unescaped.
    const std::string text =
        "it's \"quoted\"\nline two\r\nback\\slash \xE2\x80\xA8 sep \xE2\x80\xA9 end </script>";
    recorder->jsSuccessWithName("uexLog.cbText", kNoOpId, DataType::Text,
                                std::optional<std::string>(text));
    std::string received;
    ASSERT_TRUE(harness.runUntil([&] {
        // window.received is undefined until the callback runs, and the typeof test turns that
        // into the empty text the wait treats as "not yet".
        received = harness.view().stringByEvaluatingJavaScriptFromString(
            "typeof window.received === 'string' ? window.received : ''");
        return !received.empty();
    }));
    EXPECT_EQ(received, text);
}

TEST_F(BridgeE2ETest, ErrorStatementReachesCbError) {
    auto url = harness.writePage(
        "error.html", R"(<!doctype html><html><head><meta charset="utf-8"></head><body><script>
        window.uexOnload = function () {
            uexTessera.cbError = function (opId, code, message) {
                window.error = opId + '|' + code + '|' + message;
            };
        };
        </script></body></html>)");
    ASSERT_TRUE(harness.loadAndWait(url));
    recorder->jsFailedWithOpId(kNoOpId, Fault(1260201));
    std::string received;
    ASSERT_TRUE(harness.runUntil([&] {
        received = harness.view().stringByEvaluatingJavaScriptFromString(
            "typeof window.error === 'string' ? window.error : ''");
        return !received.empty();
    }));
    EXPECT_EQ(received, "0|1260201|参数错误");
}

TEST_F(BridgeE2ETest, ResultEvaluationGivesTextOnlyForStringsAndNumbers) {
    auto url = harness.writePage("result.html", "<!doctype html><html><body></body></html>");
    ASSERT_TRUE(harness.loadAndWait(url));
    EBrowserView& view = harness.view();
    // Objects, undefined and a thrown error all come back as an empty text, so a caller cannot
    // tell them apart from an empty string. The polling waits in the tests above rely on this.
    EXPECT_EQ(view.stringByEvaluatingJavaScriptFromString("'text'"), "text");
    EXPECT_EQ(view.stringByEvaluatingJavaScriptFromString("40 + 2"), "42");
    EXPECT_EQ(view.stringByEvaluatingJavaScriptFromString("({a: 1})"), "");
    EXPECT_EQ(view.stringByEvaluatingJavaScriptFromString("undefined"), "");
    EXPECT_EQ(view.stringByEvaluatingJavaScriptFromString("throw new Error('x')"), "");
}

}  // namespace
}  // namespace tessera

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The result has to be returned, since it is what makes the process exit with a non-zero
    // status when a test fails.
    return RUN_ALL_TESTS();
}
