// The road of a new developer, end to end in a temporary folder: tessera new writes a
// source that runs as it is, its start page is drawn and its console reaches the terminal
// labelled with the window's name, --watch reloads the front page when a file changes, and
// a correct run of the showcase says nothing on standard error.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "RunnerProcess.h"
#include "TestFiles.h"
#include "util/GLibPtr.h"

namespace tessera {
namespace {

// The runner packs sources into the user's cache: each test has a cache of its own. It
// lies in /tmp even when the tests' temporary folder has an odd name: the engine's
// sandbox cannot bind a cache folder whose path holds spaces.
class Cache {
  public:
    Cache() {
        char name[] = "/tmp/tessera-e2e-cache-XXXXXX";
        path_ = g_mkdtemp(name) ? name : "";
    }
    ~Cache() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

testing::ProgramRun tessera(const Cache& cache, std::vector<std::string> arguments) {
    std::vector<std::string> command = {TESSERA_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testing::runProgram(std::move(command), {{"XDG_CACHE_HOME", cache.path()}});
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The share of the pixels of rows [top, bottom) of a PNG whose colour passes the test.
template <typename Test>
double pictureShare(const std::string& path, int top, int bottom, Test&& test) {
    GErrorOut error;
    auto texture = adoptGRef(gdk_texture_new_from_filename(path.c_str(), error.out()));
    EXPECT_TRUE(texture) << error.message();
    if (!texture) {
        return 0;
    }
    const int width = gdk_texture_get_width(texture.get());
    const int height = gdk_texture_get_height(texture.get());
    std::vector<guchar> pixels(static_cast<size_t>(width) * height * 4);
    gdk_texture_download(texture.get(), pixels.data(), static_cast<gsize>(width) * 4);
    size_t count = 0;
    size_t total = 0;
    for (int y = top; y < std::min(bottom, height); ++y) {
        for (int x = 0; x < width; ++x) {
            const guchar* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            count += test(p[2], p[1], p[0]) ? 1 : 0;
            ++total;
        }
    }
    return total ? static_cast<double>(count) / total : 0;
}

TEST(DeveloperE2E, NewWritesASourceThatRunsAndPrintsItsConsole) {
    testing::TempDir scratch;
    Cache cache;
    const std::string src = scratch / "field-notes";
    testing::ProgramRun made = tessera(cache, {"new", "field-notes", "--dir", src});
    ASSERT_EQ(made.status, 0) << made.err;
    for (const char* file : {"Info.json", "widget/config.xml", "widget/index.html",
                             "widget/js/app.js", "img/startup-fg-middle.png", "settings.json",
                             "types/tessera.d.ts", "jsconfig.json", "README.md"}) {
        EXPECT_TRUE(g_file_test((src + "/" + file).c_str(), G_FILE_TEST_IS_REGULAR)) << file;
    }
    EXPECT_NE(readFile(src + "/Info.json").find("\"org.example.field_notes\""), std::string::npos);

    const std::string shot = scratch / "start.png";
    testing::ProgramRun run = tessera(
        cache, {"run", src, "--home", scratch / "home", "--exit-after-load", "--screenshot", shot});
    ASSERT_EQ(run.status, 0) << run.err;
    // Only what the page said, labelled with the main window's name and its place.
    EXPECT_EQ(run.err, "root: field-notes is ready (widget/js/app.js:18)\n");
    // The blue header over a white page.
    EXPECT_GT(pictureShare(shot, 0, 40,
                           [](int r, int g, int b) { return r < 0x50 && g < 0x80 && b > 0xb0; }),
              0.7);
    EXPECT_GT(pictureShare(shot, 300, 480,
                           [](int r, int g, int b) { return r > 0xf0 && g > 0xf0 && b > 0xf0; }),
              0.9);

    // The same name again, a bad name and a bad identifier: refused, nothing written.
    testing::ProgramRun again = tessera(cache, {"new", "field-notes", "--dir", src});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("exists"), std::string::npos) << again.err;
    EXPECT_EQ(tessera(cache, {"new", "9lives", "--dir", scratch / "x"}).status, 2);
    EXPECT_EQ(tessera(cache, {"new", "ok", "--dir", scratch / "y", "--id", "ok"}).status, 2);
    EXPECT_FALSE(g_file_test((scratch / "x").c_str(), G_FILE_TEST_EXISTS));
    EXPECT_FALSE(g_file_test((scratch / "y").c_str(), G_FILE_TEST_EXISTS));
}

TEST(DeveloperE2E, WatchReloadsTheFrontPageWhenAFileChanges) {
    testing::TempDir scratch;
    Cache cache;
    const std::string src = scratch / "notes";
    ASSERT_EQ(tessera(cache, {"new", "notes", "--dir", src}).status, 0);
    RunnerProcess runner({src, "--watch"}, {{"XDG_CACHE_HOME", cache.path()}});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine("root: notes is ready"));
    std::string script = readFile(src + "/widget/js/app.js");
    const std::string said = "console.log('notes is ready');";
    ASSERT_NE(script.find(said), std::string::npos);
    script.replace(script.find(said), said.size(), "console.log('notes changed');");
    testing::writeFile(src + "/widget/js/app.js", script);
    EXPECT_TRUE(runner.waitForLine("reloaded root after widget/js/app.js changed"));
    EXPECT_TRUE(runner.waitForLine("root: notes changed (widget/js/app.js:18)"));
}

TEST(DeveloperE2E, ACorrectRunOfTheShowcaseSaysNothingOnStandardError) {
    testing::TempDir scratch;
    Cache cache;
    testing::ProgramRun run =
        tessera(cache, {"run", std::string(TESSERA_BINARY_DIR) + "/examples/showcase.app", "--home",
                        scratch / "home", "--exit-after-load"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("front page loaded"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tessera
