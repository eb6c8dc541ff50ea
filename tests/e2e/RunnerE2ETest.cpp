// The real tessera runner on real bundles: windows come to the front and go with their
// state events, encrypted pages load decrypted and move back and forward, and the
// screenshot shows the start page.
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "util/GLibPtr.h"

namespace tessera {
namespace {

TEST(RunnerE2E, AWindowComesToTheFrontWithStateEventsAndClosesWithTheReverse) {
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
    // The second page closes itself with the reverse transition; the root page is back.
    EXPECT_TRUE(runner.waitForLine("[\"uex\",\"uexWindow\",\"close\",\"-1\"]"));
    EXPECT_TRUE(runner.waitForLine("\"root state 0\""));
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

TEST(RunnerE2E, TheScreenshotShowsTheStartPage) {
    std::string shot =
        std::string(g_get_tmp_dir()) + "/tessera-e2e-shot-" + std::to_string(getpid()) + ".png";
    RunnerProcess runner({testBundle("windows"), "--screenshot", shot, "--exit-after-load"});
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
