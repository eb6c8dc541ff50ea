/*
 * Checks that an installed trace is told of each command dispatched and each statement evaluated,
 * and that it hears nothing more once its scope ends. One test collects the events of a real view
 * as strings; the other hands events straight to the console trace and reads the captured lines.
 */
#include "bridge/BridgeTrace.h"

#include <gtest/gtest.h>

#include "bridge/EUExManager.h"
#include "browser/EBrowserView.h"
#include "doubles/ConsoleCapture.h"
#include "doubles/TestPlatform.h"

namespace tessera {
namespace {

class RecordingTrace final : public BridgeTrace {
  public:
    void commandDispatched(const Command& command) override {
        events.push_back(describeCommand(command));
    }
    void statementEvaluated(std::string_view viewName, std::string_view statement) override {
        events.push_back(describeStatement(viewName, statement));
    }
    std::vector<std::string> events;
};

TEST(BridgeTrace, SeesEveryDispatchAndEveryStatementAsOneLine) {
    testing::TestPlatform test;
    EBrowserView view(Rect{}, nullptr, nullptr, nullptr, "root", F_EBRW_VIEW_TYPE_MAIN, nullptr);
    RecordingTrace trace;
    {
        // The destructor at the closing brace uninstalls the trace, so "after();" below adds no
        // fourth event and activeBridgeTrace() is null again.
        ScopedBridgeTrace installed(trace);
        // The real newline in the argument must come back as a backslash and an n, which keeps the
        // event on one line.
        view.meUExManager->doAction({"uexMissing", "go", {"a\nb"}});
        view.evaluateScript("f();\ng();");
        view.stringByEvaluatingJavaScriptFromString("uex.queue.commands.length;");
    }
    view.evaluateScript("after();");
    EXPECT_EQ(activeBridgeTrace(), nullptr);

    EXPECT_EQ(trace.events,
              (std::vector<std::string>{R"(bridge dispatch ["uex","uexMissing","go","a\nb"])",
                                        R"(bridge evaluate "root" "f();\ng();")",
                                        R"(bridge evaluate "root" "uex.queue.commands.length;")"}));
}

TEST(BridgeTrace, ConsoleTraceWritesOneLinePerEvent) {
    testing::ConsoleCapture console;
    ConsoleBridgeTrace trace;
    trace.commandDispatched({"uexA", "b", {}});
    trace.statementEvaluated("", "x\r\ny");
    ASSERT_EQ(console.lines().size(), 2u);
    EXPECT_EQ(console.lines()[1], R"(bridge evaluate "" "x\r\ny")");
}

}  // namespace
}  // namespace tessera
