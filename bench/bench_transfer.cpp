// Downloads and uploads through a page against curl, measured in one run on loopback:
//
//   bench download.ratio   throughput of a 64 MiB download through uexDownloaderMgr (every
//                          progress event delivered to the page) divided by the throughput
//                          of `curl -s -o` for the same file
//   bench upload.ratio     the same for a multipart upload with uexUploaderMgr against
//                          `curl -F`
//   bench upload.rss       growth of the tessera process's resident memory during that
//                          upload (peak minus before), in MB: the file is streamed, so it
//                          stays far below the file's size
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "RunnerProcess.h"
#include "doubles/LoopbackHttpServer.h"
#include "util/GLibPtr.h"

using namespace tessera;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kSize = 64u * 1024 * 1024;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

bool runCurl(std::vector<std::string> arguments, double& elapsed) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("curl"));
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int status = 0;
    Clock::time_point start = Clock::now();
    bool ran =
        g_spawn_sync(nullptr, argv.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                     nullptr, nullptr, nullptr, nullptr, &status, nullptr);
    elapsed = seconds(Clock::now() - start);
    return ran && g_spawn_check_wait_status(status, nullptr);
}

// The resident memory of the tessera process this one started, in kB (0 when not found).
long runnerRssKb() {
    pid_t self = getpid();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream status(entry.path() / "status");
        std::string line;
        long rss = 0;
        bool child = false;
        bool tessera = false;
        while (std::getline(status, line)) {
            if (line.starts_with("Name:")) {
                tessera = line.find("tessera") != std::string::npos;
            } else if (line.starts_with("PPid:")) {
                child = std::stol(line.substr(5)) == self;
            } else if (line.starts_with("VmRSS:")) {
                rss = std::stol(line.substr(6));
            }
        }
        if (child && tessera) {
            return rss;
        }
    }
    return 0;
}

// The fewest milliseconds a page reported in "transfer WHAT 1 MS ms ...", in seconds (0
// when none).
double reportedSeconds(const RunnerProcess& runner, const std::string& what) {
    std::string marker = "transfer " + what + " 1 ";
    double best = 0;
    for (const std::string& line : runner.lines()) {
        size_t at = line.find(marker);
        if (at != std::string::npos) {
            double seconds = std::atof(line.c_str() + at + marker.size()) / 1000.0;
            best = best == 0 ? seconds : std::min(best, seconds);
        }
    }
    return best;
}

// Each side runs its transfers this many times and the fastest counts: the ratio then
// compares the two at their best rather than whatever else the machine did meanwhile.
constexpr int kRounds = 3;

}  // namespace

int main() {
    testing::LoopbackHttpServer server;
    std::string big(kSize, '\0');
    uint32_t seed = 64;
    for (size_t i = 0; i < big.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        big[i] = static_cast<char>(seed >> 24);
    }
    server.serve("/big.bin", big);
    big.clear();
    big.shrink_to_fit();

    GErrorOut error;
    GUniqueString scratch(g_dir_make_tmp("tessera-bench-transfer-XXXXXX", error.out()));
    if (!scratch) {
        std::fprintf(stderr, "bench_transfer: cannot make a temporary folder\n");
        return 1;
    }
    std::string root = scratch.get();
    std::string copy = root + "/big.bin";
    double curlDownload = 0;
    double curlUpload = 0;
    bool ok = true;
    for (int round = 0; ok && round < kRounds; ++round) {
        double download = 0;
        double upload = 0;
        ok = runCurl({"-s", "-o", copy, server.url("/big.bin")}, download) &&
             runCurl({"-s", "-o", "/dev/null", "-F", "file=@" + copy, server.url("/form")}, upload);
        curlDownload = round == 0 ? download : std::min(curlDownload, download);
        curlUpload = round == 0 ? upload : std::min(curlUpload, upload);
    }
    std::filesystem::remove_all(root);
    if (!ok) {
        std::fprintf(stderr, "bench_transfer: curl failed (is it installed?)\n");
        return 1;
    }

    RunnerProcess runner(
        std::string(TESSERA_BINARY_DIR) + "/tessera",
        {std::string(TESSERA_BINARY_DIR) + "/bench/transfer.app", "--trace-bridge"});
    if (!runner.started()) {
        std::fprintf(stderr, "bench_transfer: the runner did not start\n");
        return 1;
    }
    std::string data = runner.home() + "/Documents/apps/benchtransfer";
    std::filesystem::create_directories(data);
    std::ofstream(data + "/server.txt") << server.url("");

    if (!runner.waitForLines("\"transfer download 1 ", kRounds, std::chrono::seconds(300)) ||
        !runner.waitForLine("\"transfer upload start\"", std::chrono::seconds(60))) {
        std::fprintf(stderr, "bench_transfer: the download did not finish\n");
        return 1;
    }
    long before = runnerRssKb();
    std::atomic<long> peak{before};
    std::atomic<bool> sampling{true};
    std::thread sampler([&] {
        while (sampling) {
            peak = std::max(peak.load(), runnerRssKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    bool uploaded = runner.waitForLine("\"transfer done\"", std::chrono::seconds(300)) &&
                    runner.lineIndexOf("\"transfer upload 2 ") == RunnerProcess::npos;
    sampling = false;
    sampler.join();
    if (!uploaded) {
        std::fprintf(stderr, "bench_transfer: the upload did not finish\n");
        return 1;
    }
    double download = reportedSeconds(runner, "download");
    double upload = reportedSeconds(runner, "upload");
    if (download <= 0 || upload <= 0) {
        std::fprintf(stderr, "bench_transfer: no times reported\n");
        return 1;
    }
    std::fprintf(stderr,
                 "bench_transfer: best of %d: curl %.3f s down, %.3f s up; page %.3f s down, "
                 "%.3f s up; tessera resident %ld kB before the uploads, %ld kB at most\n",
                 kRounds, curlDownload, curlUpload, download, upload, before, peak.load());
    // Throughput ratio: the same bytes, so the inverse ratio of the times.
    std::printf("bench download.ratio %.3f\n", curlDownload / download);
    std::printf("bench upload.ratio %.3f\n", curlUpload / upload);
    std::printf("bench upload.rss %.1f MB\n", static_cast<double>(peak - before) / 1024.0);
    return 0;
}
