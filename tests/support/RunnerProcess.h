#pragma once

#include <glib.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tessera {

// A running `tessera run` whose output lines are read as they come. The runner gets a
// fresh home folder of its own, which goes with the object; the bridge trace and the
// console both arrive on the one pipe read here.
class RunnerProcess {
  public:
    // Variables set in the runner's environment on top of the test's own: name, value.
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // Runs `<binary> run ARGUMENTS --home <fresh folder>`.
    RunnerProcess(std::string binary, std::vector<std::string> arguments,
                  Environment environment = {});
    // The same in a home that the test owns and that stays when the runner goes (a
    // second run of the application then finds what the first one left).
    struct InHome {
        std::string folder;
    };
    RunnerProcess(std::string binary, std::vector<std::string> arguments, InHome home,
                  Environment environment = {});
    // The same with the tessera binary the end-to-end tests are built with.
    explicit RunnerProcess(std::vector<std::string> arguments, Environment environment = {});
    RunnerProcess(std::vector<std::string> arguments, InHome home, Environment environment = {});
    // Ends the runner (and everything it started) when it still runs and removes its home.
    ~RunnerProcess();
    RunnerProcess(const RunnerProcess&) = delete;
    RunnerProcess& operator=(const RunnerProcess&) = delete;

    bool started() const { return started_; }

    // Reads until some line holds the text (pages run side by side, so lines of different
    // pages come in any order); false when the time is up or the output ends.
    bool waitForLine(const std::string& text,
                     std::chrono::seconds limit = std::chrono::seconds(60));

    // Reads until `count` lines hold the text.
    bool waitForLines(const std::string& text, size_t count,
                      std::chrono::seconds limit = std::chrono::seconds(60));

    // Waits for the process to end by itself and returns its exit status (-1 when a signal
    // ended it).
    int waitForExit();

    const std::string& home() const { return home_; }

    // The lines read so far.
    const std::vector<std::string>& lines() const { return lines_; }
    // The position of the first line read so far that holds the text, or npos: tests compare
    // positions to check the order in which things happened.
    size_t lineIndexOf(const std::string& text) const;

    // What a page logged with uexLog.sendLog('TAG START...') (seen in the bridge trace, so
    // the runner needs --trace-bridge), without "TAG "; the first such text, or "" when
    // none was logged.
    std::string loggedText(const std::string& tag, const std::string& start) const;

    static constexpr size_t npos = static_cast<size_t>(-1);

  private:
    // Waits up to the time for more output; false when none came or the output ended.
    bool readMore(int timeoutMs);
    size_t countLines(const std::string& text) const;
    // Collects the ended process and closes its output.
    int reap();

    void start(std::string binary, std::vector<std::string> arguments, Environment environment);

    std::string home_;
    bool ownsHome_ = true;
    bool started_ = false;
    GPid pid_ = 0;
    int out_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
};

#ifdef TESSERA_BINARY
inline RunnerProcess::RunnerProcess(std::vector<std::string> arguments, Environment environment)
    : RunnerProcess(TESSERA_BINARY, std::move(arguments), std::move(environment)) {}
inline RunnerProcess::RunnerProcess(std::vector<std::string> arguments, InHome home,
                                    Environment environment)
    : RunnerProcess(TESSERA_BINARY, std::move(arguments), std::move(home), std::move(environment)) {
}
#endif

#ifdef TESSERA_BINARY_DIR
// A bundle the build packed from tests/fixtures/bundles/NAME. When TESSERA_E2E_BUNDLES
// names a folder, the bundle is copied there first (once per run) and run from there: the
// suite runs once from folders whose names hold a space and a Chinese character, as the
// engine reports them percent-encoded in page addresses.
inline std::string testBundle(const std::string& name) {
    const std::string packed = std::string(TESSERA_BINARY_DIR) + "/tests/bundles/" + name + ".app";
    const char* copies = g_getenv("TESSERA_E2E_BUNDLES");
    if (copies == nullptr || *copies == '\0') {
        return packed;
    }
    const std::string copy = std::string(copies) + "/" + name + ".app";
    std::error_code error;
    if (!std::filesystem::exists(copy, error)) {
        std::filesystem::create_directories(copies, error);
        std::filesystem::copy(packed, copy, std::filesystem::copy_options::recursive, error);
    }
    return copy;
}
#endif

}  // namespace tessera
