// Memory of many windows against one, and of a widget that has opened and closed many
// windows against the same widget before, each measured in fresh runs of the runner:
//
//   bench memory.windows10   total proportional set size (PSS) of the application and
//                            all its helper processes (web processes, network process)
//                            with ten windows open, divided by the same with one.
//   bench memory.windows30   the same with thirty windows open.
//   bench memory.churn       PSS of the process tree after the start page has opened 300
//                            windows in rounds of ten, closing each round once all ten
//                            have loaded, divided by the PSS of the same process before.
//   bench memory.NAME.private
//                            each figure again for the tree's private memory (pages no
//                            other process maps). Shared libraries count in PSS split
//                            among every process that maps them, so other programs
//                            starting or ending between two readings move the PSS
//                            figures (by up to a third on a busy machine); these they
//                            leave alone.
//
// The window runs start the real runner on the same widget; one start page opens nine
// (or 29) more windows. The figure is taken once every window has reported its page
// ready. Each figure is the median of several rounds (TESSERA_BENCH_ROUNDS, 5 by
// default), printed with the lowest and highest (NAME.min, NAME.max). The first argument, when
// given, names the only figure to measure (windows10, windows30 or churn).
#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The parent of every process, read from /proc.
std::vector<std::pair<int, int>> processParents() {
    std::vector<std::pair<int, int>> result;
    GDir* proc = g_dir_open("/proc", 0, nullptr);
    if (!proc) {
        return result;
    }
    while (const char* name = g_dir_read_name(proc)) {
        int pid = std::atoi(name);
        if (pid <= 0) {
            continue;
        }
        std::ifstream stat(std::string("/proc/") + name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // The command name may hold spaces; the fields after its closing parenthesis are
        // the state and the parent's id.
        size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        result.emplace_back(pid, parent);
    }
    g_dir_close(proc);
    return result;
}

// What a process holds in kB, from smaps_rollup: its proportional set size, and its
// private memory (pages no other process maps).
struct Memory {
    long pss = 0;
    long own = 0;
};

Memory memoryOf(int pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    Memory memory;
    while (rollup >> key) {
        long value = 0;
        if (key == "Pss:") {
            rollup >> value;
            memory.pss = value;
        } else if (key == "Private_Clean:" || key == "Private_Dirty:") {
            rollup >> value;
            memory.own += value;
        }
        rollup.ignore(4096, '\n');
    }
    return memory;
}

Memory treeMemory(int root) {
    std::set<int> tree = {root};
    auto parents = processParents();
    for (bool grew = true; grew;) {
        grew = false;
        for (auto [pid, parent] : parents) {
            if (tree.count(parent) && !tree.count(pid)) {
                tree.insert(pid);
                grew = true;
            }
        }
    }
    Memory total;
    for (int pid : tree) {
        Memory memory = memoryOf(pid);
        total.pss += memory.pss;
        total.own += memory.own;
    }
    return total;
}

// The page has logged this text with uexLog.sendLog (seen in the bridge trace).
bool logged(const std::string& line, const std::string& text) {
    return line.find("\"sendLog\"") != std::string::npos &&
           line.find("\"" + text) != std::string::npos;
}

// Pages settle (images decoded, first frames drawn, the start image gone 3 s after
// launch) before a figure is taken: until then no page is on screen and none holds
// drawing buffers.
constexpr std::chrono::seconds kSettle{5};

// One run of the runner on a bundle in a home of its own, reading its bridge trace.
class Run {
  public:
    // A runner that never gets where it is waited for is stopped after the time limit,
    // which also ends the reading.
    Run(const std::string& bundle, std::chrono::seconds limit) {
        home_ = g_dir_make_tmp("tessera-bench-memory-XXXXXX", nullptr);
        std::vector<std::string> command = {
            TESSERA_BINARY_DIR "/tessera", "run", bundle, "--home", home_, "--trace-bridge"};
        std::vector<char*> argv;
        for (auto& part : command) {
            argv.push_back(part.data());
        }
        argv.push_back(nullptr);
        int out = -1;
        GError* error = nullptr;
        if (!g_spawn_async_with_pipes(
                nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                // The bridge trace goes to the console (standard error).
                [](gpointer) {
                    setpgid(0, 0);
                    dup2(STDOUT_FILENO, STDERR_FILENO);
                },
                nullptr, &pid_, nullptr, &out, nullptr, &error)) {
            std::fprintf(stderr, "cannot start the runner: %s\n", error->message);
            g_error_free(error);
            pid_ = 0;
            return;
        }
        stream_ = fdopen(out, "r");
        watchdog_ = std::thread([this, limit] {
            auto end = std::chrono::steady_clock::now() + limit;
            while (!finished_ && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (!finished_) {
                kill(-pid_, SIGTERM);
            }
        });
    }

    ~Run() {
        finished_ = true;
        if (watchdog_.joinable()) {
            watchdog_.join();
        }
        if (pid_ > 0) {
            kill(-pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            g_spawn_close_pid(pid_);
        }
        if (stream_) {
            std::fclose(stream_);
        }
        std::string removeHome = std::string("rm -rf '") + home_ + "'";
        if (std::system(removeHome.c_str()) != 0) {
            std::fprintf(stderr, "cannot remove %s\n", home_);
        }
        g_free(home_);
    }

    // Reads the trace until the page has logged `text` `times` times; false when the
    // runner ended (or was stopped) first.
    bool waitForLog(const std::string& text, int times = 1) {
        if (!stream_) {
            return false;
        }
        char line[65536];
        int seen = 0;
        while (seen < times && std::fgets(line, sizeof line, stream_)) {
            if (logged(line, text)) {
                ++seen;
            }
        }
        return seen == times;
    }

    Memory settledMemory() {
        std::this_thread::sleep_for(kSettle);
        return treeMemory(pid_);
    }

    // A file in the main widget's data folder (wgt://name).
    bool createWidgetFile(const std::string& appId, const std::string& name) {
        std::string folder = std::string(home_) + "/Documents/apps/" + appId;
        g_mkdir_with_parents(folder.c_str(), 0700);
        return g_file_set_contents((folder + "/" + name).c_str(), "go", -1, nullptr);
    }

  private:
    char* home_ = nullptr;
    GPid pid_ = 0;
    FILE* stream_ = nullptr;
    std::atomic<bool> finished_ = false;
    std::thread watchdog_;
};

// The memory of the process tree with `windows` pages ready, in kB; none when not all
// of them got ready.
Memory windowsMemory(const std::string& bundle, int windows) {
    Run run(bundle, std::chrono::seconds(60));
    if (!run.waitForLog("ready", windows)) {
        std::fprintf(stderr, "%s: not all of %d windows reported ready\n", bundle.c_str(), windows);
        return {};
    }
    return run.settledMemory();
}

struct Churn {
    Memory before;
    Memory after;
};

// The memory of the churn widget's process tree once its start page is ready, then once
// it has opened and closed its 300 windows.
Churn churnPss() {
    const std::string bundle = TESSERA_BINARY_DIR "/bench/churn.app";
    Churn result;
    Run run(bundle, std::chrono::seconds(180));
    if (!run.waitForLog("ready root")) {
        std::fprintf(stderr, "%s: the start page did not report ready\n", bundle.c_str());
        return result;
    }
    Memory before = run.settledMemory();
    // The page polls for this file before it starts opening windows.
    if (!run.createWidgetFile("benchchurn", "churn-go") || !run.waitForLog("churned")) {
        std::fprintf(stderr, "%s: the windows were not all opened and closed\n", bundle.c_str());
        return result;
    }
    result.before = before;
    result.after = run.settledMemory();
    return result;
}

struct Figure {
    std::vector<double> values;

    // The median as "bench NAME VALUE UNIT"; with the spread, the lowest and highest as
    // NAME.min and NAME.max.
    void print(const std::string& name, const char* unit, bool spread) const {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        std::printf("bench %s %.2f %s\n", name.c_str(), median, unit);
        if (spread) {
            std::printf("bench %s.min %.2f %s\n", name.c_str(), sorted.front(), unit);
            std::printf("bench %s.max %.2f %s\n", name.c_str(), sorted.back(), unit);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    const char* roundsText = std::getenv("TESSERA_BENCH_ROUNDS");
    const int rounds = std::max(1, roundsText ? std::atoi(roundsText) : 5);
    const bool windows = only.empty() || only == "windows10" || only == "windows30";
    const bool churn = only.empty() || only == "churn";

    // A run that fails leaves its figure without that round; a figure without any round
    // fails the benchmark.
    Figure windows10, windows10Own, windows30, windows30Own, churnRatio, churnOwn, one, ten, thirty,
        churnBefore, churnAfter;
    for (int round = 0; round < rounds; ++round) {
        if (windows) {
            Memory oneWindow = windowsMemory(TESSERA_BINARY_DIR "/bench/windows-one.app", 1);
            const long onePss = oneWindow.pss;
            if (onePss > 0) {
                one.values.push_back(onePss / 1024.0);
            }
            if (onePss > 0 && (only.empty() || only == "windows10")) {
                Memory tenWindows = windowsMemory(TESSERA_BINARY_DIR "/bench/windows-ten.app", 10);
                if (tenWindows.pss > 0) {
                    windows10.values.push_back(static_cast<double>(tenWindows.pss) / onePss);
                    windows10Own.values.push_back(static_cast<double>(tenWindows.own) /
                                                  oneWindow.own);
                    ten.values.push_back(tenWindows.pss / 1024.0);
                }
            }
            if (onePss > 0 && (only.empty() || only == "windows30")) {
                Memory thirtyWindows =
                    windowsMemory(TESSERA_BINARY_DIR "/bench/windows-thirty.app", 30);
                if (thirtyWindows.pss > 0) {
                    windows30.values.push_back(static_cast<double>(thirtyWindows.pss) / onePss);
                    windows30Own.values.push_back(static_cast<double>(thirtyWindows.own) /
                                                  oneWindow.own);
                    thirty.values.push_back(thirtyWindows.pss / 1024.0);
                }
            }
        }
        if (churn) {
            Churn figures = churnPss();
            if (figures.before.pss > 0 && figures.after.pss > 0) {
                churnRatio.values.push_back(static_cast<double>(figures.after.pss) /
                                            figures.before.pss);
                churnOwn.values.push_back(static_cast<double>(figures.after.own) /
                                          figures.before.own);
                churnBefore.values.push_back(figures.before.pss / 1024.0);
                churnAfter.values.push_back(figures.after.pss / 1024.0);
            }
        }
    }
    const bool measured = (!windows || !one.values.empty()) &&
                          (!(only.empty() || only == "windows10") || !windows10.values.empty()) &&
                          (!(only.empty() || only == "windows30") || !windows30.values.empty()) &&
                          (!churn || !churnRatio.values.empty());
    if (!windows10.values.empty()) {
        windows10.print("memory.windows10", "ratio", true);
        windows10Own.print("memory.windows10.private", "ratio", true);
    }
    if (!windows30.values.empty()) {
        windows30.print("memory.windows30", "ratio", true);
        windows30Own.print("memory.windows30.private", "ratio", true);
    }
    if (!churnRatio.values.empty()) {
        churnRatio.print("memory.churn", "ratio", true);
        churnOwn.print("memory.churn.private", "ratio", true);
    }
    if (!one.values.empty()) {
        one.print("memory.window1", "MB", false);
    }
    if (!ten.values.empty()) {
        ten.print("memory.windows10.total", "MB", false);
    }
    if (!thirty.values.empty()) {
        thirty.print("memory.windows30.total", "MB", false);
    }
    if (!churnBefore.values.empty()) {
        churnBefore.print("memory.churn.before", "MB", false);
        churnAfter.print("memory.churn.after", "MB", false);
    }
    return measured ? 0 : 1;
}
