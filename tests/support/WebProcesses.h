#pragma once

#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace tessera::testing {

// The live web processes among this process's descendants (the sandbox's own processes
// may sit between), but for the ones named (those of earlier tests in this process, which
// may linger).
inline std::vector<int> liveWebProcesses(const std::set<int>& others = {}) {
    struct Process {
        int pid;
        int parent;
        char state;
        std::string command;
    };
    std::vector<Process> processes;
    GDir* proc = g_dir_open("/proc", 0, nullptr);
    while (const char* name = proc ? g_dir_read_name(proc) : nullptr) {
        std::ifstream stat(std::string("/proc/") + name + "/stat");
        std::string line;
        if (std::atoi(name) <= 0 || !std::getline(stat, line)) {
            continue;
        }
        // pid (command) state parent ...
        const size_t open = line.find('(');
        const size_t close = line.rfind(')');
        if (open != std::string::npos && close != std::string::npos && close + 4 < line.size()) {
            processes.push_back({std::atoi(name), std::atoi(line.c_str() + close + 4),
                                 line[close + 2], line.substr(open + 1, close - open - 1)});
        }
    }
    if (proc) {
        g_dir_close(proc);
    }
    std::set<int> ours = {getpid()};
    for (bool grew = true; grew;) {
        grew = false;
        for (const Process& process : processes) {
            if (ours.count(process.parent) && ours.insert(process.pid).second) {
                grew = true;
            }
        }
    }
    std::vector<int> found;
    for (const Process& process : processes) {
        if (ours.count(process.pid) && !others.count(process.pid) && process.state != 'Z' &&
            process.command.rfind("WebKitWebProces", 0) == 0) {
            found.push_back(process.pid);
        }
    }
    return found;
}

}  // namespace tessera::testing
