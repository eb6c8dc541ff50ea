// A page's socket under a TCP flood, measured by the page's own clock in the real engine:
//
//   bench flood.timerGap   the longest gap between runs of the page's 10 ms timer during
//                          three seconds of flood, in milliseconds (target: under 100).
//   bench flood.roundTrip  the longest bridge round trip (a command and its callback)
//                          meanwhile, in milliseconds (target: under 100).
//   bench flood.throughput what the page received, in MB per second.
#include <chrono>
#include <cstdio>
#include <string>

#include "../tests/servers/FloodPeer.h"
#include "PageHarness.h"
#include "nlohmann/json.hpp"

using namespace tessera;

int main() {
    testing::PageHarness harness;
    testing::FloodPeer peer;
    if (!harness.loadAndWait(harness.writePage("flood.html", testing::floodPage(peer.port())))) {
        std::fprintf(stderr, "the flood page did not load\n");
        return 1;
    }
    nlohmann::json result;
    bool flooded = harness.runUntil(
        [&] {
            result = nlohmann::json::parse(
                harness.view().stringByEvaluatingJavaScriptFromString("report()"), nullptr, false);
            return result.is_object() && result["flooding"].get<double>() > 3000;
        },
        std::chrono::seconds(60));
    if (!flooded) {
        std::fprintf(stderr, "flood: the page did not answer\n");
        return 1;
    }
    std::printf("bench flood.timerGap %.1f ms\n", result["maxGap"].get<double>());
    std::printf("bench flood.roundTrip %.1f ms\n", result["maxTrip"].get<double>());
    std::printf("bench flood.throughput %.1f MB/s\n",
                result["received"].get<double>() / 1e6 / (result["flooding"].get<double>() / 1000));
    return 0;
}
