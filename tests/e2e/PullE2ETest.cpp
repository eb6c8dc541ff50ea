// Pull-to-refresh on the real page view: the page's scroll script reports drags beyond
// the top and bottom edges, the core's pull state machine answers with the page's bounce
// events, the refreshing page is held and released, and the next pull starts over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunnerProcess.h"

namespace tessera {
namespace {

TEST(PullE2E, DragsPastEitherEdgeReportEachStageAndTheNextPullStartsOver) {
    RunnerProcess runner({testBundle("pull"), "--trace-bridge"});
    ASSERT_TRUE(runner.started());
    // The page drags itself down 40 points (pulling), then 80 (past the threshold), and
    // the drag ends; the first refresh is ended by the page and it pulls once more.
    ASSERT_TRUE(runner.waitForLines("\"pull 0 2\"", 2));
    const auto& lines = runner.lines();
    std::vector<std::string> events;
    for (const std::string& line : lines) {
        if (size_t at = line.find("\"pull 0 "); at != std::string::npos) {
            events.push_back(line.substr(at + 1, 8));
        }
    }
    EXPECT_EQ(events, (std::vector<std::string>{"pull 0 0", "pull 0 1", "pull 0 2", "pull 0 0",
                                                "pull 0 1", "pull 0 2"}));
    // At its end the page is dragged up beyond its bottom edge and let go.
    EXPECT_TRUE(runner.waitForLine("\"pull 1 2\""));
}

}  // namespace
}  // namespace tessera
