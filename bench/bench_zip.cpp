// Unpacking speed of uexZip against Info-ZIP's unzip, measured in one run:
//
//   bench zip.unzip.ratio   time uexZip's unzip routine takes for a 50 MB archive of
//                           2,000 files, divided by the time `unzip -q` takes for the
//                           same archive.
//
// Both unpack into fresh folders in alternating rounds, so load on the machine and the
// page cache treat them alike; each time is the best of its rounds.
#include <glib.h>
#include <minizip/zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "plugins/data/ZipWorker.h"
#include "util/GLibPtr.h"

using namespace tessera;
using Clock = std::chrono::steady_clock;

namespace {

// Spread over 40 folders this gives 50 files in each. The count is also the check on the result: a
// round passes only if filesWritten equals it.
constexpr int kFiles = 2000;
constexpr int kFolders = 40;
// With five rounds, numbered 0 to 4, uexZip goes first in rounds 0, 2 and 4 and unzip in rounds 1
// and 3.
constexpr int kRounds = 5;

// Content like what widgets carry: mostly already-compressed data (images, archives),
// with some text, so the archive is about 50 MB.
std::string fileContent(int index, uint32_t& seed) {
    // Sizes run from 23 KiB to 35 KiB, about 29 KiB on average, so 2,000 files hold roughly 57 MiB
    // before compression.
    size_t size = 23 * 1024 + static_cast<size_t>(index % 13) * 1024;
    std::string data(size, '\0');
    // Text takes 15% of the file, rounded down: of the 23,552 bytes of file 0, 3,532 are words and
    // the other 20,020 are noise.
    size_t textPart = size * 3 / 20;
    static const char* const kWords[] = {"widget ", "page ",    "window ", "script ", "bridge ",
                                         "file ",   "archive ", "the ",    "of ",     "and\n"};
    size_t i = 0;
    while (i < textPart) {
        // A linear congruential step; the unsigned product wraps, which is well defined. The seed
        // is the caller's, so the sequence runs on from file to file and contents differ, yet each
        // run of the benchmark builds the same data.
        seed = seed * 1103515245u + 12345u;
        // The word is picked from the upper bits because the low bits of such a generator repeat
        // after short periods. The second bound cuts the last word off at textPart.
        for (const char* w = kWords[(seed >> 16) % 10]; *w && i < textPart; ++w) {
            data[i++] = *w;
        }
    }
    // Pseudo-random bytes, which deflate can hardly shrink, stand in for content that is already
    // compressed.
    for (; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = static_cast<char>(seed >> 24);
    }
    return data;
}

// True only if every entry and the final close succeed. After a failure a partial archive may stay
// on disk; main removes it with the scratch folder.
bool buildArchive(const std::string& path) {
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (archive == nullptr) {
        return false;
    }
    uint32_t seed = 2024;
    bool ok = true;
    for (int i = 0; i < kFiles && ok; ++i) {
        std::string name =
            "app/folder" + std::to_string(i % kFolders) + "/file" + std::to_string(i) + ".dat";
        std::string data = fileContent(i, seed);
        zip_fileinfo info{};
        // The order is second, minute, hour, day, month, year, and months count from 0, so this is
        // noon on 1 June 2024. A fixed time keeps the archive the same in every run.
        info.tmz_date = {0, 0, 12, 1, 5, 2024};
        // Each entry is opened, written and closed in this order; the first step that fails skips
        // the rest and ends the loop.
        ok = zipOpenNewFileInZip64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             zipWriteInFileInZip(archive, data.data(), static_cast<unsigned>(data.size())) ==
                 ZIP_OK &&
             zipCloseFileInZip(archive) == ZIP_OK;
    }
    // The close stands before ok so that it runs even after a failed entry: it releases the handle
    // and, for a good archive, writes the central directory without which it can't be read.
    return zipClose(archive, nullptr) == ZIP_OK && ok;
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
    GErrorOut error;
    GUniqueString scratch(g_dir_make_tmp("tessera-bench-zip-XXXXXX", error.out()));
    if (!scratch) {
        std::fprintf(stderr, "bench_zip: cannot make a temporary folder: %s\n", error.message());
        return 1;
    }
    const std::string root = scratch.get();
    const std::string archive = root + "/bench.zip";
    if (!buildArchive(archive)) {
        std::fprintf(stderr, "bench_zip: cannot build the archive\n");
        std::filesystem::remove_all(root);
        return 1;
    }

    ZipWorker worker;
    // Both start far above any real time, so the first round replaces them.
    double best = 1e9;
    double baseline = 1e9;
    bool ok = true;
    for (int round = 0; round < kRounds && ok; ++round) {
        const std::string ours = root + "/ours" + std::to_string(round);
        const std::string theirs = root + "/theirs" + std::to_string(round);
        std::filesystem::create_directories(ours);
        std::filesystem::create_directories(theirs);
        // The clock is read before the outcome is checked, so the checks aren't timed. A failed
        // run may leave its time in best, but then ok is false and no ratio is printed.
        auto runOurs = [&] {
            Clock::time_point start = Clock::now();
            UnzipOutcome outcome = worker.unzip(archive, ours);
            best = std::min(best, seconds(Clock::now() - start));
            ok = ok && outcome.succeeded && outcome.filesWritten == kFiles;
        };
        auto runTheirs = [&] {
            // -o overwrites without asking, so unzip can't stop at a prompt. The measured time
            // includes starting the process.
            const char* argv[] = {"unzip", "-q",           "-o",   archive.c_str(),
                                  "-d",    theirs.c_str(), nullptr};
            int status = 0;
            Clock::time_point start = Clock::now();
            bool ran = g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH,
                                    nullptr, nullptr, nullptr, nullptr, &status, nullptr);
            baseline = std::min(baseline, seconds(Clock::now() - start));
            // If the program can't be started, status is still 0 and would pass as success, so ran
            // is tested first.
            ok = ok && ran && g_spawn_check_wait_status(status, nullptr);
        };
        if (round % 2 == 0) {
            runOurs();
            runTheirs();
        } else {
            runTheirs();
            runOurs();
        }
        // Deleting happens outside both timed sections and keeps the disk from filling with five
        // rounds of output.
        std::filesystem::remove_all(ours);
        std::filesystem::remove_all(theirs);
    }
    std::filesystem::remove_all(root);
    if (!ok) {
        std::fprintf(stderr, "bench_zip: an unpacking failed (is unzip installed?)\n");
        return 1;
    }
    // Below 1 uexZip is the faster: 0.4 s against 0.5 s prints 0.800.
    std::printf("bench zip.unzip.ratio %.3f\n", best / baseline);
    return 0;
}
