#include "util/LaunchTrace.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace tessera {

namespace {

// The process's start on the clock of /proc (CLOCK_BOOTTIME), in milliseconds; -1 when
// it cannot be read.
double processStartMs() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return -1;
    }
    // The command name may hold spaces; the fields after it are counted from its ')'.
    size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    // Field 22 (starttime) of the whole line is field 20 after the name.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) {
            return std::strtod(field.c_str(), nullptr) * 1000.0 /
                   static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    return -1;
}

}  // namespace

void launchMark(const char* name) {
    static const bool enabled = std::getenv("TESSERA_TRACE_LAUNCH") != nullptr;
    if (!enabled) {
        return;
    }
    static const double start = processStartMs();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    double nowMs =
        static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    std::fprintf(stderr, "launch %.1f %s\n", start < 0 ? 0.0 : nowMs - start, name);
}

}  // namespace tessera
