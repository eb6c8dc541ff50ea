// A TCP peer floods a page's socket as fast as loopback allows: the page stays alive.
// Its timers keep running and a bridge round trip still completes while the flood goes
// on (before flow control the page could not even answer this test within a minute).
// The figures themselves (targets: under 100 ms) are the flood benchmark's.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "PageHarness.h"
#include "nlohmann/json.hpp"
#include "servers/FloodPeer.h"

namespace tessera {
namespace {

TEST(SocketFlood, ThePageKeepsItsTimersAndTheBridgeDuringAFlood) {
    testing::PageHarness harness;
    testing::FloodPeer peer;
    ASSERT_TRUE(
        harness.loadAndWait(harness.writePage("flood.html", testing::floodPage(peer.port()))));
    nlohmann::json result;
    // Three seconds of flood by the page's clock.
    ASSERT_TRUE(harness.runUntil(
        [&] {
            result = nlohmann::json::parse(
                harness.view().stringByEvaluatingJavaScriptFromString("report()"), nullptr, false);
            return result.is_object() && result["flooding"].get<double>() > 3000;
        },
        std::chrono::seconds(60)));
    EXPECT_GT(result["received"].get<double>(), 1 << 20) << result.dump();
    EXPECT_GE(result["trips"].get<int>(), 10) << result.dump();
    // Generous bounds for a loaded machine: a frozen page misses them by seconds.
    EXPECT_LT(result["maxGap"].get<double>(), 1000) << result.dump();
    EXPECT_LT(result["maxTrip"].get<double>(), 1000) << result.dump();
}

}  // namespace
}  // namespace tessera
