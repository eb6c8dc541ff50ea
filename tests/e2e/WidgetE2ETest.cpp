// The real tessera runner starts and finishes a widget: the main widget starts its plug-in
// widget, which comes to the front once its page has loaded, reads what its starter passed
// and finishes with a result; the starter's function receives it and the main widget comes
// back to the front.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "RunnerProcess.h"

namespace tessera {
namespace {

TEST(WidgetE2E, APluginWidgetStartsComesToTheFrontAndHandsItsResultBack) {
    RunnerProcess runner({testBundle("widgets"), "--trace-bridge"});
    ASSERT_TRUE(runner.started());

    // The start is answered at once; the plug-in widget is not in front yet.
    ASSERT_TRUE(runner.waitForLine(
        R"(["uex","uexWidget","startWidget","testplugin","2","onPluginDone","opened by main"])"));
    EXPECT_TRUE(runner.waitForLine(R"("main started 2 0")"));

    // Its page has loaded: it comes to the front and the main page goes to the background.
    EXPECT_TRUE(runner.waitForLine(R"("plugin state 0")"));
    EXPECT_TRUE(runner.waitForLine(R"("main state 1")"));
    EXPECT_TRUE(runner.waitForLine(R"("plugin opener opened by main")"));
    EXPECT_TRUE(runner.waitForLine(R"("plugin current testplugin")"));

    // It finishes: the result reaches the starter's function exactly as sent, then the main
    // page hears that it is in front again.
    ASSERT_TRUE(runner.waitForLine(R"(["uex","uexWidget","finishWidget","it's done, 好"])"));
    ASSERT_TRUE(runner.waitForLine(R"("main result it's done, 好")"));
    ASSERT_TRUE(runner.waitForLine(R"("main state 0")"));
    EXPECT_LT(runner.lineIndexOf(R"("main result it's done, 好")"),
              runner.lineIndexOf(R"("main state 0")"));

    // Nothing else changes state: the plug-in widget left without going to the background
    // and the main widget came back once.
    EXPECT_FALSE(runner.waitForLines(R"("main state 0")", 2, std::chrono::seconds(1)));
    EXPECT_EQ(runner.lineIndexOf(R"("plugin state 1")"), RunnerProcess::npos);
}

}  // namespace
}  // namespace tessera
