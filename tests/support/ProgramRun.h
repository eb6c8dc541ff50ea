#pragma once

#include <glib.h>
#include <sys/wait.h>

#include <string>
#include <utility>
#include <vector>

#include "util/GLibPtr.h"

namespace tessera::testing {

// A program run to its end.
struct ProgramRun {
    // The exit status; -1 when it did not start or a signal ended it.
    int status = -1;
    std::string out;
    std::string err;
    // Why it did not start, when it did not.
    std::string failure;
};

// Runs the command (the program looked up in PATH) to its end, with the variables set in
// its environment on top of the test's own.
inline ProgramRun runProgram(
    std::vector<std::string> command,
    const std::vector<std::pair<std::string, std::string>>& variables = {}) {
    std::vector<char*> argv;
    for (std::string& part : command) {
        argv.push_back(part.data());
    }
    argv.push_back(nullptr);
    GUniqueStrv environment(g_get_environ());
    for (const auto& [name, value] : variables) {
        environment.reset(
            g_environ_setenv(environment.release(), name.c_str(), value.c_str(), TRUE));
    }
    char* out = nullptr;
    char* err = nullptr;
    int wait = 0;
    GErrorOut error;
    ProgramRun run;
    if (!g_spawn_sync(nullptr, argv.data(), environment.get(), G_SPAWN_SEARCH_PATH, nullptr,
                      nullptr, &out, &err, &wait, error.out())) {
        run.failure = error.message();
        return run;
    }
    GUniqueString outText(out);
    GUniqueString errText(err);
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    run.out = outText.get();
    run.err = errText.get();
    return run;
}

}  // namespace tessera::testing
