// The real tessera runner on real bundles: windows come to the front and go with their
// state events, encrypted pages load decrypted and move back and forward, and the
// screenshots show the start page and pages opened later.
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "util/GLibPtr.h"

namespace tessera {
namespace {

TEST(RunnerE2E, AWindowComesToTheFrontWithStateEventsHidesTheOneItCoversAndCloses) {
    RunnerProcess runner({testBundle("windows"), "--trace-bridge"});
    ASSERT_TRUE(runner.started());
    // The start page has loaded behind the start image (the main frame is hidden), at the
    // size of the screen all the same.
    EXPECT_TRUE(runner.waitForLine("\"root size 320x480\""));
    // The start page opens "second": it loads, comes to the front, the root page goes to
    // the background and the new page comes to the front.
    EXPECT_TRUE(runner.waitForLine("[\"uex\",\"uexWindow\",\"open\",\"second\""));
    EXPECT_TRUE(runner.waitForLine("\"root state 1\""));
    EXPECT_TRUE(runner.waitForLine("\"second state 0\""));
    // Once the second page is on screen, the root page it covers is hidden for the
    // engine (its timers throttled, its drawing stopped).
    EXPECT_TRUE(runner.waitForLine("\"root covered hidden\""));
    const std::string shown = "\"root visibility visible\"";
    const auto shownBefore = std::count_if(
        runner.lines().begin(), runner.lines().end(),
        [&](const std::string& line) { return line.find(shown) != std::string::npos; });
    // The second page closes itself with the reverse transition; the root page is back,
    // shown again, and hears it.
    EXPECT_TRUE(runner.waitForLine("[\"uex\",\"uexWindow\",\"close\",\"-1\"]"));
    EXPECT_TRUE(runner.waitForLine("\"root state 0\""));
    EXPECT_TRUE(runner.waitForLines(shown, static_cast<size_t>(shownBefore) + 1));
}

TEST(RunnerE2E, EncryptedPagesLoadDecryptedAndGoBackAndForward) {
    RunnerProcess runner({testBundle("secret"), "--trace-bridge"});
    ASSERT_TRUE(runner.started());
    // Each page runs its script only if it was decrypted; the pages go index -> page2
    // (loadObfuscationData) -> back to index -> forward to page2.
    EXPECT_TRUE(runner.waitForLine("\"secret index 1\""));
    EXPECT_TRUE(runner.waitForLine("\"secret page2 1\""));
    EXPECT_TRUE(runner.waitForLine("\"secret index 2\""));
    EXPECT_TRUE(runner.waitForLine("\"secret page2 2\""));
}

// A screenshot the runner took, as B, G, R, A bytes; empty when there is none.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<guchar> pixels;

    static Picture load(const std::string& path) {
        Picture picture;
        GErrorOut error;
        auto texture = adoptGRef(gdk_texture_new_from_filename(path.c_str(), error.out()));
        EXPECT_TRUE(texture) << error.message();
        if (!texture) {
            return picture;
        }
        picture.width = gdk_texture_get_width(texture.get());
        picture.height = gdk_texture_get_height(texture.get());
        picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * 4);
        gdk_texture_download(texture.get(), picture.pixels.data(),
                             static_cast<gsize>(picture.width) * 4);
        return picture;
    }

    // The share of the band of rows [top, bottom) whose colour passes the test.
    template <typename Test>
    double share(int top, int bottom, Test&& test) const {
        size_t count = 0;
        size_t total = 0;
        for (int y = std::max(0, top); y < std::min(bottom, height); ++y) {
            for (int x = 0; x < width; ++x) {
                const guchar* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                count += test(p[2], p[1], p[0]) ? 1 : 0;
                ++total;
            }
        }
        return total ? static_cast<double>(count) / total : 0;
    }
};

std::string shotPath(const std::string& name) {
    return std::string(g_get_tmp_dir()) + "/tessera-e2e-" + name + "-" + std::to_string(getpid()) +
           ".png";
}

TEST(RunnerE2E, TheScreenshotShowsTheStartPage) {
    const std::string shot = shotPath("start");
    RunnerProcess runner({testBundle("windows"), "--screenshot", shot, "--exit-after-load"});
    ASSERT_TRUE(runner.started());
    ASSERT_EQ(runner.waitForExit(), 0);
    Picture picture = Picture::load(shot);
    g_remove(shot.c_str());
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 480);
    // The start page is dark blue with white text: most of the picture is its colour.
    EXPECT_GT(
        picture.share(0, picture.height, [](int r, int, int b) { return b > 0x60 && r < 0x40; }),
        0.5)
        << "the screenshot does not show the start page";
}

// Views added to the tree once the window is on screen draw too: a window opened later,
// its top sibling (whose height follows a page that is as high as a quarter of its width,
// so it must have laid out at its width before it was shown) and a popover over it.
TEST(RunnerE2E, PagesOpenedLaterAreDrawn) {
    const std::string shot = shotPath("opened");
    RunnerProcess runner({testBundle("opened"), "--trace-bridge", "--screenshot", shot,
                          "--screenshot-delay", "6000", "--exit-after-load"});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine("\"opened red in front\""));
    ASSERT_EQ(runner.waitForExit(), 0);
    Picture picture = Picture::load(shot);
    g_remove(shot.c_str());
    auto red = [](int r, int g, int b) { return r > 0xc0 && g < 0x60 && b < 0x60; };
    auto green = [](int r, int g, int b) { return g > 0xa0 && r < 0x60 && b < 0x60; };
    auto blue = [](int r, int g, int b) { return b > 0xc0 && r < 0x60 && g < 0x60; };
    EXPECT_GT(picture.share(0, 78, green), 0.9) << "the top sibling";
    EXPECT_LT(picture.share(82, 100, green), 0.1) << "the top sibling's height";
    EXPECT_GT(picture.share(100, 380, red), 0.9) << "the window's page";
    EXPECT_GT(picture.share(400, 480, blue), 0.9) << "the popover";
}

}  // namespace
}  // namespace tessera
