#pragma once

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace tessera::testing {

// Ends a child process the test started: asked first, killed when it has not gone within
// five seconds, and reaped either way; pid is 0 afterwards.
inline void endChild(GPid& pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 250; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            g_spawn_close_pid(pid);
            pid = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    g_spawn_close_pid(pid);
    pid = 0;
}

}  // namespace tessera::testing
