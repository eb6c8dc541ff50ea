// The real tessera runner on real bundles: windows come to the front and go with their
// state events, encrypted pages load decrypted and move back and forward, and the
// screenshot shows the start page.
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "util/GLibPtr.h"

namespace tessera {
namespace {

// A running `tessera run` whose output lines are read as they come.
class RunnerProcess {
  public:
    explicit RunnerProcess(std::vector<std::string> arguments) {
        GErrorOut error;
        GUniqueString home(g_dir_make_tmp("tessera-runner-e2e-XXXXXX", error.out()));
        home_ = home.get();
        std::vector<std::string> command = {TESSERA_BINARY, "run"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        command.push_back("--home");
        command.push_back(home_);
        std::vector<char*> argv;
        for (auto& part : command) {
            argv.push_back(part.data());
        }
        argv.push_back(nullptr);
        started_ = g_spawn_async_with_pipes(
            nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
            // The bridge trace and the console both go to the one pipe read here.
            [](gpointer) {
                setpgid(0, 0);
                dup2(STDOUT_FILENO, STDERR_FILENO);
            },
            nullptr, &pid_, nullptr, &out_, nullptr, error.out());
    }

    ~RunnerProcess() {
        if (started_) {
            kill(-pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            g_spawn_close_pid(pid_);
            close(out_);
        }
        std::string remove = "rm -rf '" + home_ + "'";
        (void)std::system(remove.c_str());
    }

    bool started() const { return started_; }

    // Reads until some line holds the text (pages run side by side, so lines of different
    // pages come in any order); false when the time is up or the output ends.
    bool waitForLine(const std::string& text,
                     std::chrono::seconds limit = std::chrono::seconds(60)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (true) {
            for (const std::string& line : lines_) {
                if (line.find(text) != std::string::npos) {
                    return true;
                }
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readMore(static_cast<int>(left.count()))) {
                return false;
            }
        }
    }

    // Reads until `count` lines hold the text.
    bool waitForLines(const std::string& text, size_t count,
                      std::chrono::seconds limit = std::chrono::seconds(60)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (true) {
            size_t found = 0;
            for (const std::string& line : lines_) {
                found += line.find(text) != std::string::npos ? 1 : 0;
            }
            if (found >= count) {
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readMore(static_cast<int>(left.count()))) {
                return false;
            }
        }
    }

    // Waits for the process to end by itself.
    int waitForExit() {
        while (readMore(60000)) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        g_spawn_close_pid(pid_);
        close(out_);
        started_ = false;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& home() const { return home_; }

  private:
    bool readMore(int timeoutMs) {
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
        for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            lines_.push_back(pending_.substr(0, end));
            pending_.erase(0, end + 1);
        }
        return true;
    }

    std::string home_;
    bool started_ = false;
    GPid pid_ = 0;
    int out_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
};

std::string fixtureBundle(const std::string& name) {
    return std::string(TESSERA_BINARY_DIR) + "/tests/bundles/" + name + ".app";
}

TEST(RunnerE2E, AWindowComesToTheFrontWithStateEventsAndClosesWithTheReverse) {
    RunnerProcess runner({fixtureBundle("windows"), "--trace-bridge"});
    ASSERT_TRUE(runner.started());
    // The start page opens "second": it loads, comes to the front, the root page goes to
    // the background and the new page comes to the front.
    EXPECT_TRUE(runner.waitForLine("[\"uex\",\"uexWindow\",\"open\",\"second\""));
    EXPECT_TRUE(runner.waitForLine("\"root state 1\""));
    EXPECT_TRUE(runner.waitForLine("\"second state 0\""));
    // The second page closes itself with the reverse transition; the root page is back.
    EXPECT_TRUE(runner.waitForLine("[\"uex\",\"uexWindow\",\"close\",\"-1\"]"));
    EXPECT_TRUE(runner.waitForLine("\"root state 0\""));
}

TEST(RunnerE2E, EncryptedPagesLoadDecryptedAndGoBackAndForward) {
    RunnerProcess runner({fixtureBundle("secret"), "--trace-bridge"});
    ASSERT_TRUE(runner.started());
    // Each page runs its script only if it was decrypted; the pages go index -> page2
    // (loadObfuscationData) -> back to index -> forward to page2.
    EXPECT_TRUE(runner.waitForLine("\"secret index 1\""));
    EXPECT_TRUE(runner.waitForLine("\"secret page2 1\""));
    EXPECT_TRUE(runner.waitForLine("\"secret index 2\""));
    EXPECT_TRUE(runner.waitForLine("\"secret page2 2\""));
}

TEST(RunnerE2E, TheScreenshotShowsTheStartPage) {
    std::string shot =
        std::string(g_get_tmp_dir()) + "/tessera-e2e-shot-" + std::to_string(getpid()) + ".png";
    RunnerProcess runner({fixtureBundle("windows"), "--screenshot", shot, "--exit-after-load"});
    ASSERT_TRUE(runner.started());
    ASSERT_EQ(runner.waitForExit(), 0);
    GErrorOut error;
    auto texture = adoptGRef(gdk_texture_new_from_filename(shot.c_str(), error.out()));
    ASSERT_TRUE(texture) << error.message();
    int width = gdk_texture_get_width(texture.get());
    int height = gdk_texture_get_height(texture.get());
    EXPECT_GE(width, 300);
    EXPECT_GE(height, 460);
    std::vector<guchar> pixels(static_cast<size_t>(width) * height * 4);
    gdk_texture_download(texture.get(), pixels.data(), static_cast<gsize>(width) * 4);
    // The start page is dark blue with white text: most of the picture is its colour.
    size_t blue = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i] > 0x60 && pixels[i + 2] < 0x40) {  // B, G, R in memory
            ++blue;
        }
    }
    EXPECT_GT(blue, pixels.size() / 4 / 2) << "the screenshot does not show the start page";
    g_remove(shot.c_str());
}

}  // namespace
}  // namespace tessera
