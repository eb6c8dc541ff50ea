// Memory of many windows against one, measured in the same run:
//
//   bench memory.windows10   total proportional set size (PSS) of the application and
//                            all its helper processes (web processes, network process)
//                            with ten windows open, divided by the same with one.
//
// Both runs start the real runner on the same widget; one start page opens nine more
// windows. The figure is taken once every window has reported its page ready.
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <atomic>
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

// The proportional set size of a process in kB, from smaps_rollup.
long pssOf(int pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0;
    while (rollup >> key) {
        if (key == "Pss:") {
            rollup >> value;
            return value;
        }
        rollup.ignore(4096, '\n');
    }
    return 0;
}

long treePss(int root) {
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
    long total = 0;
    for (int pid : tree) {
        total += pssOf(pid);
    }
    return total;
}

// Runs the bundle until it has reported `windows` pages ready and returns the memory of
// its process tree in kB, or a negative number on failure.
long measure(const std::string& bundle, int windows) {
    char* home = g_dir_make_tmp("tessera-bench-memory-XXXXXX", nullptr);
    std::vector<std::string> command = {TESSERA_BINARY_DIR "/tessera", "run", bundle, "--home", home,
                                        "--trace-bridge"};
    std::vector<char*> argv;
    for (auto& part : command) {
        argv.push_back(part.data());
    }
    argv.push_back(nullptr);
    GPid pid = 0;
    int out = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr,
                                  G_SPAWN_DO_NOT_REAP_CHILD,
                                  // The bridge trace goes to the console (standard error).
                                  [](gpointer) {
                                      setpgid(0, 0);
                                      dup2(STDOUT_FILENO, STDERR_FILENO);
                                  },
                                  nullptr, &pid, nullptr, &out,
                                  nullptr, &error)) {
        std::fprintf(stderr, "cannot start the runner: %s\n", error->message);
        g_error_free(error);
        return -1;
    }
    // A runner that never reports all its windows is stopped after a minute, which also
    // ends the read below.
    std::atomic<bool> finished = false;
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !finished; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!finished) {
            kill(-pid, SIGTERM);
        }
    });
    FILE* stream = fdopen(out, "r");
    char line[65536];
    int ready = 0;
    while (ready < windows && std::fgets(line, sizeof line, stream)) {
        std::string text = line;
        if (text.find("\"sendLog\"") != std::string::npos && text.find("\"ready") != std::string::npos) {
            ++ready;
        }
    }
    long pss = -1;
    if (ready == windows) {
        // Let the pages settle (images decoded, first frames drawn) and the start image
        // give way to the pages (3 s after launch) before measuring: until then no page
        // is on screen and none holds drawing buffers.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        pss = treePss(pid);
    } else {
        std::fprintf(stderr, "%s: only %d of %d windows reported ready\n", bundle.c_str(), ready, windows);
    }
    finished = true;
    watchdog.join();
    kill(-pid, SIGTERM);
    std::fclose(stream);
    int status = 0;
    waitpid(pid, &status, 0);
    g_spawn_close_pid(pid);
    std::string removeHome = std::string("rm -rf '") + home + "'";
    if (std::system(removeHome.c_str()) != 0) {
        std::fprintf(stderr, "cannot remove %s\n", home);
    }
    g_free(home);
    return pss;
}

}  // namespace

int main() {
    long one = measure(TESSERA_BINARY_DIR "/bench/windows-one.app", 1);
    long ten = measure(TESSERA_BINARY_DIR "/bench/windows-ten.app", 10);
    if (one <= 0 || ten <= 0) {
        return 1;
    }
    std::printf("bench memory.windows10 %.2f ratio\n", static_cast<double>(ten) / one);
    std::printf("bench memory.window1 %ld kB\n", one);
    std::printf("bench memory.windows10.total %ld kB\n", ten);
    return 0;
}
