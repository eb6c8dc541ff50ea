/*
 * Starts the runner as a child process and turns its piped output into a growing list of lines
 * that tests search. Both constructors settle the home folder and then go through start(), which
 * sets the process id and pipe that the rest depends on. The waiting methods pull output in
 * through readMore(), while the searches look only at lines already collected. reap() ends the
 * cycle and clears started_, so later reads return at once and the destructor signals nothing.
 */
#include "RunnerProcess.h"

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "util/GLibPtr.h"

namespace tessera {

RunnerProcess::RunnerProcess(std::string binary, std::vector<std::string> arguments,
                             Environment environment) {
    GErrorOut error;
    GUniqueString home(g_dir_make_tmp("tessera-runner-e2e-XXXXXX", error.out()));
    if (!home) {
        // Leaves started_ false, so waitForExit() gives -1 and no process is signalled later.
        return;
    }
    home_ = home.get();
    start(std::move(binary), std::move(arguments), std::move(environment));
}

RunnerProcess::RunnerProcess(std::string binary, std::vector<std::string> arguments, InHome home,
                             Environment environment)
    : home_(std::move(home.folder)), ownsHome_(false) {
    start(std::move(binary), std::move(arguments), std::move(environment));
}

void RunnerProcess::start(std::string binary, std::vector<std::string> arguments,
                          Environment environment) {
    GErrorOut error;
    std::vector<std::string> command = {std::move(binary), "run"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.push_back("--home");
    command.push_back(home_);
    // Holds pointers into the strings of command, which must stay unchanged until the spawn call
    // returns.
    std::vector<char*> argv;
    for (auto& part : command) {
        argv.push_back(part.data());
    }
    argv.push_back(nullptr);
    // Stays null when no variables are given, and the child then inherits this process's
    // environment.
    GUniqueStrv envp;
    if (!environment.empty()) {
        envp.reset(g_get_environ());
        for (const auto& [name, value] : environment) {
            // g_environ_setenv takes over the array and may return another one, hence the release
            // before the reset.
            envp.reset(g_environ_setenv(envp.release(), name.c_str(), value.c_str(), TRUE));
        }
    }
    started_ = g_spawn_async_with_pipes(
        nullptr, argv.data(), envp.get(), G_SPAWN_DO_NOT_REAP_CHILD,
        // A process group of its own, so the runner's web processes end with it; the
        // bridge trace and the console both go to the one pipe read here.
        [](gpointer) {
            // The group id becomes the child's own pid, which is what lets the destructor signal
            // the whole group through -pid_.
            setpgid(0, 0);
            dup2(STDOUT_FILENO, STDERR_FILENO);
        },
        nullptr, &pid_, nullptr, &out_, nullptr, error.out());
}

RunnerProcess::~RunnerProcess() {
    if (started_) {
        kill(-pid_, SIGTERM);
        reap();
    }
    if (ownsHome_) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);  // links removed, never followed
    }
}

bool RunnerProcess::waitForLine(const std::string& text, std::chrono::seconds limit) {
    return waitForLines(text, 1, limit);
}

bool RunnerProcess::waitForLines(const std::string& text, size_t count,
                                 std::chrono::seconds limit) {
    // One deadline covers all reads, so a runner that keeps printing cannot stretch the limit.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (countLines(text) >= count) {
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The check for zero or less also keeps a negative time-out from poll, which would wait
        // without end.
        if (left.count() <= 0 || !readMore(static_cast<int>(left.count()))) {
            return false;
        }
    }
}

int RunnerProcess::waitForExit() {
    if (!started_) {
        return -1;
    }
    // Empties the pipe before reaping, because a runner blocked on a full pipe could not exit.
    while (readMore(60000)) {
    }
    return reap();
}

size_t RunnerProcess::lineIndexOf(const std::string& text) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].find(text) != std::string::npos) {
            return i;
        }
    }
    return npos;
}

size_t RunnerProcess::countLines(const std::string& text) const {
    size_t found = 0;
    for (const std::string& line : lines_) {
        found += line.find(text) != std::string::npos ? 1 : 0;
    }
    return found;
}

bool RunnerProcess::readMore(int timeoutMs) {
    if (!started_) {
        return false;
    }
    pollfd fd = {out_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) {
        return false;
    }
    char buffer[65536];
    ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) {
        return false;
    }
    pending_.append(buffer, static_cast<size_t>(n));
    // A read can end in the middle of a line: "ab\ncd" adds "ab" to lines_ and keeps "cd" in
    // pending_ until its newline arrives.
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        lines_.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
    return true;
}

int RunnerProcess::reap() {
    int status = 0;
    // The spawn flag leaves collecting the child to this call, which blocks until the process has
    // ended.
    waitpid(pid_, &status, 0);
    g_spawn_close_pid(pid_);
    close(out_);
    out_ = -1;
    started_ = false;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RunnerProcess::loggedText(const std::string& tag, const std::string& start) const {
    const std::string marker = "bridge dispatch ";
    const std::string prefix = tag + " ";
    for (const std::string& line : lines_) {
        size_t at = line.find(marker);
        if (at == std::string::npos) {
            continue;
        }
        // With exceptions off, text that is not JSON gives a discarded value, which fails the
        // is_array() test and is skipped.
        auto command = nlohmann::json::parse(line.substr(at + marker.size()), nullptr, false);
        if (!command.is_array() || command.size() != 4 || command[1] != "uexLog" ||
            !command[3].is_string()) {
            continue;
        }
        const std::string text = command[3].get<std::string>();
        // With tag "T" and start "a", the text "T abc" matches "T a" and "abc" is returned.
        if (text.rfind(prefix + start, 0) == 0) {
            return text.substr(prefix.size());
        }
    }
    return {};
}

}  // namespace tessera
