// The doubles every unit test relies on: if they lie, other tests pass for the wrong
// reasons.
#include <glib.h>
#include <gtest/gtest.h>

#include <thread>

#include "doubles/FakeMainLoop.h"
#include "doubles/FakeWebContent.h"
#include "doubles/ScriptedDialogs.h"
#include "doubles/TestPlatform.h"

namespace tessera::testing {
namespace {

using namespace std::chrono_literals;

// Time moves only through advance(), which returns how many callbacks ran, so the expected times
// are exact.
TEST(FakeMainLoop, FiresDueTimersInTimeOrderAndRearmsRepeatingOnes) {
    FakeMainLoop loop;
    std::vector<std::string> fired;
    Timer repeating = loop.startTimer(100ms, TimerRepeat::Repeating,
                                      [&] { fired.push_back("r@" + std::to_string(loop.now())); });
    Timer once = loop.startTimer(150ms, TimerRepeat::Once,
                                 [&] { fired.push_back("o@" + std::to_string(loop.now())); });

    EXPECT_EQ(loop.advance(99), 0);
    // 99 + 251 = 350 ms, so the repeating timer comes due at 100, 200 and 300 and the single one
    // at 150, four callbacks in all. Each callback reads its own due time from now(), not the 350
    // at which the advance ends.
    EXPECT_EQ(loop.advance(251), 4);
    EXPECT_EQ(fired, (std::vector<std::string>{"r@100", "o@150", "r@200", "r@300"}));
    EXPECT_EQ(loop.now(), 350);
    EXPECT_EQ(loop.pendingTimers(), 1u);
    // The single timer left the pending count when it fired; the repeating one is next due at 400,
    // 50 ms after 350.
    EXPECT_EQ(loop.timeToNextTimer(), 50);

    repeating.stop();
    EXPECT_EQ(loop.advance(1000), 0);
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST(FakeMainLoop, CallbacksMayStartAndStopTimers) {
    FakeMainLoop loop;
    std::vector<int64_t> fired;
    // Declared outside the callback because dropping a handle cancels its timer: a handle local to
    // the callback would end the second timer before it could fire.
    Timer second;
    // The callback may refer to the handle being initialised here because it first runs inside
    // advance(), when the assignment is complete.
    Timer first = loop.startTimer(10ms, TimerRepeat::Repeating, [&] {
        fired.push_back(loop.now());
        first.stop();  // stops itself while running
        second = loop.startTimer(5ms, TimerRepeat::Once, [&] { fired.push_back(loop.now()); });
    });
    Timer cancelled = loop.startTimer(12ms, TimerRepeat::Once, [&] { fired.push_back(-1); });
    cancelled = Timer();  // dropping the handle cancels too

    // One advance covers both generations: the first timer fires at 10, and the one it starts
    // counts its 5 ms from there, giving 15. A -1 in the list would mean that the dropped timer
    // still fired at 12.
    loop.advance(100);
    EXPECT_EQ(fired, (std::vector<int64_t>{10, 15}));
}

TEST(FakeMainLoop, TimerHandlesMayOutliveTheLoop) {
    Timer survivor;
    {
        FakeMainLoop loop;
        survivor = loop.startTimer(1ms, TimerRepeat::Once, [] {});
    }
    // The loop is already destroyed here. There is nothing to expect; the test passes if stop()
    // and then the handle's destructor run without touching the dead loop.
    survivor.stop();
}

TEST(FakeMainLoop, PostedWorkRunsOnlyWhenAskedAndInOrder) {
    FakeMainLoop loop;
    std::vector<int> ran;
    std::thread worker([&] { loop.postToMainThread([&] { ran.push_back(1); }); });
    // Joining before the next post fixes the order: the worker's item is queued ahead of the one
    // posted below.
    worker.join();
    loop.postToMainThread([&] {
        ran.push_back(2);
        loop.postToMainThread([&] { ran.push_back(3); });
    });
    EXPECT_TRUE(ran.empty());
    // The count includes the item that the second one posts while it runs, so a single call works
    // until the queue is empty.
    EXPECT_EQ(loop.runPosted(), 3);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(FakeMainLoop, OpensUrlsOfRegisteredSchemes) {
    FakeMainLoop loop;
    // The mixed case is deliberate: "MailTo" must match "mailto:" and "tel" must match "TEL:", so
    // case is ignored on both sides.
    loop.setOpenableSchemes({"tel", "MailTo"});
    EXPECT_TRUE(loop.canOpenUrl("TEL:123"));
    EXPECT_TRUE(loop.canOpenUrl("mailto:a@b.c"));
    EXPECT_FALSE(loop.canOpenUrl("sms:123"));
    EXPECT_FALSE(loop.openUrl("sms:123"));
    EXPECT_TRUE(loop.openUrl("tel:123"));
    // Every openUrl() call is recorded, even the refused "sms:123"; the canOpenUrl() queries leave
    // no entry.
    EXPECT_EQ(loop.openedUrls(), (std::vector<std::string>{"sms:123", "tel:123"}));
}

TEST(ScriptedDialogs, AnswersReachTheCallbackOnce) {
    ScriptedDialogs dialogs;
    std::vector<std::string> answers;
    // Both handles are kept until the end of the test, since dropping one would dismiss its dialog
    // before it is answered.
    auto first = dialogs.showAlert({"t", "m", {"a", "b"}, true, "x"},
                                   [&](int button, const std::string& text) {
                                       answers.push_back(std::to_string(button) + text);
                                   });
    auto sheet = dialogs.showActionSheet(
        {"s", "cancel", {"one"}}, [&](int button) { answers.push_back(std::to_string(button)); });

    EXPECT_EQ(dialogs.openCount(), 2u);
    EXPECT_TRUE(dialogs.answer(1));           // the newest: the sheet
    EXPECT_TRUE(dialogs.answer(0, "typed"));  // then the alert
    EXPECT_FALSE(dialogs.answer(0));          // nothing open any more
    EXPECT_FALSE(dialogs.answerAt(0, 1));
    EXPECT_EQ(answers, (std::vector<std::string>{"1", "0typed"}));
    // Answered dialogs stay in shown(), in the order they were opened, so the alert is at index 0
    // although it was answered last.
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::Alert);
    EXPECT_EQ(dialogs.shown()[0].alert.textFieldValue, "x");
    EXPECT_EQ(dialogs.shown()[1].sheet.labels, (std::vector<std::string>{"one"}));
}

TEST(ScriptedDialogs, ADroppedHandleDismissesTheDialog) {
    ScriptedDialogs dialogs;
    bool called = false;
    auto handle =
        dialogs.showAlert({"t", "m", {"ok"}}, [&](int, const std::string&) { called = true; });
    handle.reset();
    // Dismissing changes the state but keeps the record: newest() still finds the dialog, while
    // answer() no longer counts it as open.
    EXPECT_EQ(dialogs.newest()->state, ScriptedDialogs::State::Dismissed);
    EXPECT_FALSE(dialogs.answer(0));
    EXPECT_FALSE(called);
}

// Writes each client callback as one line of text, so the order across different callbacks can be
// compared as a single list. The allow flag is the reply to shouldStartLoad(), and a refused load
// still leaves its "ask" line.
class RecordingClient final : public WebContentClient {
  public:
    bool shouldStartLoad(const std::string& url, NavigationType type) override {
        events.push_back("ask " + url + " " + std::to_string(static_cast<int>(type)));
        return allow;
    }
    void didStartLoad() override { events.push_back("start"); }
    void didReceiveCommandMessage(const std::string& token, const std::string& url) override {
        events.push_back("message " + token + " " + url);
    }
    void didFinishLoad() override { events.push_back("finish"); }
    void didFailLoad(const std::string& description, const std::string& url) override {
        events.push_back("fail " + description + " " + url);
    }
    bool allow = true;
    std::vector<std::string> events;
};

TEST(FakeWebContent, ModelsTheCommandQueueAndScriptedResults) {
    FakeWebContent page;
    RecordingClient client;
    page.setClient(&client);
    page.setPageToken("t1");
    page.queueCommand("uex://a.b?1");
    page.queueCommand("uex://a.b?2");
    page.queueCommand("uex://a.b?3");
    page.setResult("document.title;", "Title");

    // The fake acts on this statement as the page's script would: it removes the oldest command,
    // so "?1" never shows up among the messages.
    page.evaluate("uex.queue.commands.shift();");
    // Draining turns the two remaining commands into messages that carry the page's token, t1.
    page.evaluate(
        "if(window.uex&&uex.queue&&typeof uex.queue.drain==='function'){uex.queue.drain();}");
    EXPECT_TRUE(page.queuedCommands().empty());
    page.deliverPostedMessages();
    // Sends one message under a token of the caller's choice instead of the page's own, as a
    // message from an earlier page would have.
    page.postCommand("uex://a.b?4", "old");
    EXPECT_EQ(client.events,
              (std::vector<std::string>{"message t1 uex://a.b?2", "message t1 uex://a.b?3",
                                        "message old uex://a.b?4"}));
    EXPECT_EQ(page.evaluateForResult("document.title;"), "Title");
    // A statement without a scripted result yields an empty string and is still recorded: two
    // evaluate() and two evaluateForResult() calls make the four statements below.
    EXPECT_EQ(page.evaluateForResult("other;"), "");
    EXPECT_EQ(page.statements().size(), 4u);
}

TEST(FakeWebContent, PlaysNavigationsAndHistoryThroughItsClient) {
    FakeWebContent page;
    RecordingClient client;
    page.setClient(&client);

    EXPECT_TRUE(page.navigate("http://a/", NavigationType::LinkClicked));
    // Without an explicit type the client sees 0, the same number as for LinkClicked above.
    EXPECT_TRUE(page.navigate("http://b/"));
    EXPECT_TRUE(page.canGoBack());
    // Going through the history asks the client too, with type 2, and then plays the same start
    // and finish as a new load.
    page.goBack();
    EXPECT_EQ(page.currentUrl(), "http://a/");
    EXPECT_TRUE(page.canGoForward());
    client.allow = false;
    page.goForward();  // refused: stays
    EXPECT_EQ(page.currentUrl(), "http://a/");
    // Reports the failure alone: no "ask" or "start" line precedes it in the expected events.
    page.simulateFail("offline", "http://c/");

    EXPECT_EQ(client.events,
              (std::vector<std::string>{"ask http://a/ 0", "start", "finish", "ask http://b/ 0",
                                        "start", "finish", "ask http://a/ 2", "start", "finish",
                                        "ask http://b/ 2", "fail offline http://c/"}));
}

TEST(FakeWebContentFactory, TracksLivingPagesAndGroups) {
    FakeWebContentFactory factory;
    auto group = factory.createGroup();
    auto first = factory.create(group.get());
    auto second = factory.create(nullptr);
    EXPECT_EQ(factory.contents().size(), 2u);
    EXPECT_EQ(factory.last(), second.get());
    EXPECT_EQ(static_cast<FakeWebContent*>(first.get())->group()->id(), 1);
    second.reset();
    // The caller owns the pages and the factory only tracks them, so once the second is destroyed,
    // last() falls back to the first.
    EXPECT_EQ(factory.last(), first.get());
}

TEST(TestPlatform, InstallsTheDoublesAndATemporaryHomeAndRemovesThem) {
    std::string home;
    {
        TestPlatform test;
        // Copied out of the block because the path is needed after the platform object is gone, to
        // check that its folder was deleted.
        home = test.home();
        EXPECT_EQ(platform().mainLoop, &test.mainLoop);
        EXPECT_EQ(platform().dialogs, &test.dialogs);
        EXPECT_EQ(platform().webContents, &test.webContents);
        EXPECT_EQ(platform().defaults, test.defaults.get());
        EXPECT_EQ(AppEnvironment::current().homePath(), home);
        EXPECT_TRUE(g_file_test((home + "/Documents").c_str(), G_FILE_TEST_IS_DIR));
        test.writeBundleFile("uex/uex.js", "x");
        EXPECT_TRUE(g_file_test((test.bundle() + "/uex/uex.js").c_str(), G_FILE_TEST_EXISTS));
    }
    // Leaving the block must undo the installation, or a later test could reach doubles that no
    // longer exist.
    EXPECT_EQ(platform().mainLoop, nullptr);
    EXPECT_FALSE(g_file_test(home.c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace
}  // namespace tessera::testing
