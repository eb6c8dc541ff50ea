// Start-up against a minimal WebKitGTK program, measured in the same run:
//
//   bench start.ratio   time from process start to the main widget's start page loaded
//                       (tessera run), divided by the time a minimal WebKitGTK program
//                       takes to load the same page.
//
// Both are started as fresh processes, in rounds of one start each. The order inside a
// round alternates, so neither always starts while the other's web processes are still
// going away. start.ratio is the ratio of the two medians; start.ratio.low and
// start.ratio.high are the smallest and largest ratio of one round, the figure's spread
// (on a loaded machine a single round can be off by a tenth).
#include <glib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the command and returns the seconds until it printed "front page loaded", or a
// negative number when it never did.
double secondsToLoad(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const auto& part : command) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);
    GPid pid = 0;
    int out = -1;
    GError* error = nullptr;
    auto begin = Clock::now();
    if (!g_spawn_async_with_pipes(
            nullptr, argv.data(), nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL),
            nullptr, nullptr, &pid, nullptr, &out, nullptr, &error)) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], error->message);
        g_error_free(error);
        return -1;
    }
    FILE* stream = fdopen(out, "r");
    char line[512];
    double seconds = -1;
    while (std::fgets(line, sizeof line, stream)) {
        if (std::string(line).find("front page loaded") != std::string::npos) {
            seconds = std::chrono::duration<double>(Clock::now() - begin).count();
            break;
        }
    }
    // The runner quits by itself after the load; the baseline too.
    while (std::fgets(line, sizeof line, stream)) {
    }
    std::fclose(stream);
    int status = 0;
    waitpid(pid, &status, 0);
    g_spawn_close_pid(pid);
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

constexpr int kRounds = 9;

}  // namespace

int main() {
    const std::string bundle = TESSERA_BINARY_DIR "/examples/showcase.app";
    const std::string tessera = TESSERA_BINARY_DIR "/tessera";
    const std::string loader = TESSERA_BINARY_DIR "/bench/minimal_webkit_loader";
    char* home = g_dir_make_tmp("tessera-bench-start-XXXXXX", nullptr);
    std::string page = "file://" + bundle + "/widget/index.html";

    std::vector<std::string> runTessera = {tessera,  "run", bundle,
                                           "--home", home,  "--exit-after-load"};
    std::vector<std::string> runLoader = {loader, page};

    // One untimed run each: the first start of the application unpacks its space widget
    // and creates its database, and both warm the system's caches.
    secondsToLoad(runTessera);
    secondsToLoad(runLoader);

    std::vector<double> tesseraTimes;
    std::vector<double> loaderTimes;
    std::vector<double> roundRatios;
    for (int round = 0; round < kRounds; ++round) {
        double t = 0;
        double l = 0;
        if (round % 2 == 0) {
            t = secondsToLoad(runTessera);
            l = secondsToLoad(runLoader);
        } else {
            l = secondsToLoad(runLoader);
            t = secondsToLoad(runTessera);
        }
        if (t <= 0 || l <= 0) {
            std::fprintf(stderr, "a start did not reach its loaded page\n");
            return 1;
        }
        tesseraTimes.push_back(t);
        loaderTimes.push_back(l);
        roundRatios.push_back(t / l);
    }
    std::string removeHome = std::string("rm -rf '") + home + "'";
    if (std::system(removeHome.c_str()) != 0) {
        std::fprintf(stderr, "cannot remove %s\n", home);
    }
    g_free(home);
    std::printf("bench start.ratio %.2f ratio\n", median(tesseraTimes) / median(loaderTimes));
    std::printf("bench start.ratio.low %.2f ratio\n",
                *std::min_element(roundRatios.begin(), roundRatios.end()));
    std::printf("bench start.ratio.high %.2f ratio\n",
                *std::max_element(roundRatios.begin(), roundRatios.end()));
    std::printf("bench start.tessera %.0f ms\n", median(tesseraTimes) * 1000);
    std::printf("bench start.minimal %.0f ms\n", median(loaderTimes) * 1000);
    return 0;
}
