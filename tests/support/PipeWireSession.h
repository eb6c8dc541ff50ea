#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "ProgramRun.h"

namespace tessera::testing {

// A PipeWire daemon and its session manager (WirePlumber) of the test's own: a private
// runtime folder and the session bus given, so nothing of the machine answers and nothing
// of it is touched. Both end with the object.
class PipeWireSession {
  public:
    explicit PipeWireSession(const std::string& busAddress) {
        // Under /tmp whatever TMPDIR says: the socket's path must fit a socket address.
        char folder[] = "/tmp/tessera-pipewire-XXXXXX";
        if (!g_mkdtemp(folder)) {
            error_ = "no runtime folder";
            return;
        }
        runtime_ = folder;
        variables_ = {{"XDG_RUNTIME_DIR", runtime_},
                      {"DBUS_SESSION_BUS_ADDRESS", busAddress},
                      {"PIPEWIRE_RUNTIME_DIR", runtime_}};
        if (!spawn("pipewire")) {
            return;
        }
        const std::string socket = runtime_ + "/pipewire-0";
        for (int i = 0; i < 100 && !g_file_test(socket.c_str(), G_FILE_TEST_EXISTS); ++i) {
            g_usleep(50 * 1000);
        }
        if (!g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) {
            error_ = "pipewire made no socket";
            return;
        }
        spawn("wireplumber");
    }
    ~PipeWireSession() {
        for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) {
            kill(*it, SIGTERM);
            waitpid(*it, nullptr, 0);
            g_spawn_close_pid(*it);
        }
        if (!runtime_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(runtime_, ignored);
        }
    }
    PipeWireSession(const PipeWireSession&) = delete;
    PipeWireSession& operator=(const PipeWireSession&) = delete;

    bool up() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& runtimeFolder() const { return runtime_; }
    // The variables a client of this session needs.
    const std::vector<std::pair<std::string, std::string>>& variables() const { return variables_; }

    // A camera node of PipeWire's own test source (Video/Source, role Camera) that stays
    // after the tool that made it; false with the reason in error().
    bool addCamera(const std::string& name) {
        ProgramRun run =
            runProgram({"pw-cli", "create-node", "spa-node-factory", "factory.name=videotestsrc",
                        "library.name=videotestsrc/libspa-videotestsrc", "node.name=" + name,
                        "media.class=Video/Source", "media.role=Camera", "object.linger=1"},
                       variables_);
        if (!run.failure.empty() || run.status != 0) {
            error_ = "pw-cli create-node failed: " + run.failure + run.err;
            return false;
        }
        return true;
    }

  private:
    bool spawn(const std::string& program) {
        gchar** environment = g_get_environ();
        for (const auto& [name, value] : variables_) {
            environment = g_environ_setenv(environment, name.c_str(), value.c_str(), TRUE);
        }
        gchar* argv[] = {const_cast<gchar*>(program.c_str()), nullptr};
        GPid pid = 0;
        GError* failure = nullptr;
        bool started = g_spawn_async_with_pipes_and_fds(
            nullptr, argv, environment,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                     G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
            nullptr, nullptr, -1, -1, -1, nullptr, nullptr, 0, &pid, nullptr, nullptr, nullptr,
            &failure);
        g_strfreev(environment);
        if (!started) {
            error_ = program + " does not start: " + (failure ? failure->message : "");
            g_clear_error(&failure);
            return false;
        }
        pids_.push_back(pid);
        return true;
    }

    std::string runtime_;
    std::vector<std::pair<std::string, std::string>> variables_;
    std::vector<GPid> pids_;
    std::string error_;
};

}  // namespace tessera::testing
