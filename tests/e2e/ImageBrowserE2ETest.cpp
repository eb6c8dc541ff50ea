// uexImageBrowser in the real runner: the photo library is the XDG pictures folder the
// test names; pictures are chosen through the automation socket, and the viewers are
// read back from the screen list.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "ScreenControl.h"
#include "TestFiles.h"
#include "backends/gtk/GdkPixbufImageCodec.h"
#include "doubles/LoopbackHttpServer.h"

namespace tessera {
namespace {

using testing::ScreenControl;

std::string newestStarting(ScreenControl& control, const std::string& start) {
    std::vector<std::string> screens;
    for (int i = 0; i < 150; ++i) {
        screens = control.list();
        if (!screens.empty() && screens.back().starts_with(start)) {
            return screens.back();
        }
        g_usleep(100 * 1000);
    }
    return "<timed out: " + (screens.empty() ? std::string() : screens.back()) + ">";
}

std::string pngBytes(int width, int height) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, 0x2080c0ff);
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
    std::string bytes(buffer, size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

TEST(ImageBrowserE2E, PicksFromThePicturesFolderAndShowsTheViewers) {
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    const std::string pictures = folder / "Pictures";
    testing::writeFile(folder / "config/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + pictures + "\"\n");
    RunnerProcess runner(
        {testBundle("images"), "--trace-bridge"},
        {{"TESSERA_DIALOG_CONTROL", socketPath}, {"XDG_CONFIG_HOME", folder / "config"}});
    ASSERT_TRUE(runner.started());
    // The folder does not exist yet: no library.
    ASSERT_TRUE(runner.waitForLine("\"images error 1100108\""));
    ASSERT_TRUE(runner.waitForLine("\"images waiting for library\""));
    ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());
    testing::writeFile(pictures + "/big.png", pngBytes(800, 600));
    testing::writeFile(pictures + "/notes.txt", "not a picture");
    EXPECT_EQ(newestStarting(control, "next\t"), "next\tlibrary\t继续");
    EXPECT_EQ(control.command("press 继续"), "ok");

    // Two picks, likely in the same second: two names, both 800x600 JPEGs.
    const std::string stored = runner.home() + "/Documents/tmp/testimages/";
    gtk::GdkPixbufImageCodec codec;
    std::vector<std::string> picked;
    for (int pick = 1; pick <= 2; ++pick) {
        EXPECT_EQ(newestStarting(control, "选择图片\t"),
                  "选择图片\t" + pictures + "\t取消\tbig.png");
        EXPECT_EQ(control.command("choose " + pictures + "/big.png"), "ok");
        ASSERT_TRUE(runner.waitForLines("\"images picked ", pick));
    }
    for (const std::string& line : runner.lines()) {
        const size_t at = line.find("images picked ");
        if (at != std::string::npos) {
            picked.push_back(line.substr(at + 14, line.find('"', at) - at - 14));
        }
    }
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_NE(picked[0], picked[1]);
    for (const std::string& path : picked) {
        EXPECT_TRUE(path.starts_with(stored) && path.ends_with(".jpg")) << path;
        EXPECT_EQ(codec.imageSize(path), (ImageSize{800, 600})) << path;
    }

    // One loopback picture in the viewer, then the grid.
    testing::LoopbackHttpServer server;
    server.serve("/a.png", pngBytes(40, 30), "image/png");
    testing::writeFile(runner.home() + "/Documents/apps/testimages/pics/b.png", pngBytes(20, 20));
    EXPECT_TRUE(newestStarting(control, "address\t").starts_with("address\tweb picture"));
    EXPECT_EQ(control.command("type " + server.url("/a.png")), "ok");
    EXPECT_EQ(control.command("press 显示"), "ok");
    EXPECT_EQ(newestStarting(control, "预览\t"), "预览\t" + server.url("/a.png") + "\t返回");
    EXPECT_EQ(control.command("press 返回"), "ok");
    EXPECT_EQ(newestStarting(control, "next\t"), "next\tsingle\t继续");
    EXPECT_EQ(control.command("press 继续"), "ok");

    const std::string grid = newestStarting(control, "我的图片\t");
    const std::string bundleStart = " ; bundle://";
    EXPECT_TRUE(grid.starts_with("我的图片\t" + server.url("/a.png") +
                                 " ; documents://apps/testimages/pics/b.png" + bundleStart))
        << grid;
    EXPECT_TRUE(grid.ends_with("/index.html ; \t返回\t图片1\t图片2\t图片3\t图片4")) << grid;
    EXPECT_EQ(control.command("press 图片2"), "ok");
    EXPECT_EQ(newestStarting(control, "图片2\t"),
              "图片2\tdocuments://apps/testimages/pics/b.png\t返回");
    EXPECT_EQ(control.command("press 返回"), "ok");
    EXPECT_TRUE(newestStarting(control, "我的图片\t").starts_with("我的图片\t"));
    EXPECT_EQ(control.command("press 返回"), "ok");
    EXPECT_EQ(newestStarting(control, "next\t"), "next\tgrid\t继续");
    EXPECT_EQ(control.command("press 继续"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"images done\""));
    EXPECT_FALSE(server.requestsTo("/a.png").empty());
}

}  // namespace
}  // namespace tessera
