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

using testing::newestStarting;
using testing::ScreenControl;

// A flat-coloured PNG made in memory, so the tests need no picture files. The width and height are
// what matter: imageSize reads them back from the copy that the runner stores.
std::string pngBytes(int width, int height) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, 0x2080c0ff);
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
    // PNG data holds zero bytes, so the string is built from pointer and length; reading it as a C
    // string would cut it short. The buffer belongs to the caller and is freed once copied.
    std::string bytes(buffer, size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

TEST(ImageBrowserE2E, PicksFromThePicturesFolderAndShowsTheViewers) {
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    const std::string pictures = folder / "Pictures";
    // Written before the runner starts with XDG_CONFIG_HOME at this folder, so the library is the
    // test's and not the user's. The line just names the pictures folder; big.png, written later,
    // brings it into being.
    testing::writeFile(folder / "config/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + pictures + "\"\n");
    RunnerProcess runner(
        {testBundle("images"), "--trace-bridge"},
        {{"TESSERA_DIALOG_CONTROL", socketPath}, {"XDG_CONFIG_HOME", folder / "config"}});
    ASSERT_TRUE(runner.started());
    // The folder does not exist yet: no library.
    ASSERT_TRUE(runner.waitForLine("\"images error 1100108\""));
    // The page now stands at a prompt until 继续 is pressed, which gives the test time to fill the
    // library before the page asks again.
    ASSERT_TRUE(runner.waitForLine("\"images waiting for library\""));
    ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());
    testing::writeFile(pictures + "/big.png", pngBytes(800, 600));
    // Lies beside the picture to show that the chooser leaves out other files: the list expected
    // below names big.png alone.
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
        // A phone's chooser is a modal window: a tap beside it does nothing.
        EXPECT_EQ(control.command("where"), "window");
        EXPECT_EQ(control.command("tap-outside"),
                  "error the newest screen is modal: a tap outside it does nothing");
        EXPECT_EQ(control.command("choose " + pictures + "/big.png"), "ok");
        // The count is over the whole log, where the first pick's line remains. The second turn
        // therefore waits for two lines; waiting for one would succeed at once on the old line.
        ASSERT_TRUE(runner.waitForLines("\"images picked ", pick));
    }
    for (const std::string& line : runner.lines()) {
        const size_t at = line.find("images picked ");
        if (at != std::string::npos) {
            // The 14 is the length of "images picked ", and the path ends at the next quote. With
            // the text at 1 and the closing quote at 21, 21 - 1 - 14 leaves the 6 characters of
            // /x.jpg.
            picked.push_back(line.substr(at + 14, line.find('"', at) - at - 14));
        }
    }
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_NE(picked[0], picked[1]);
    // The page gets a copy under its own tmp folder, not the path in the library: a JPEG although
    // the source is a PNG, with its size unchanged.
    for (const std::string& path : picked) {
        EXPECT_TRUE(path.starts_with(stored) && path.ends_with(".jpg")) << path;
        EXPECT_EQ(codec.imageSize(path), (ImageSize{800, 600})) << path;
    }

    // One loopback picture in the viewer, then the grid.
    testing::LoopbackHttpServer server;
    server.serve("/a.png", pngBytes(40, 30), "image/png");
    // Put in place before the address is typed, since the page goes on to the viewer and the grid
    // without another chance to add it.
    testing::writeFile(runner.home() + "/Documents/apps/testimages/pics/b.png", pngBytes(20, 20));
    EXPECT_TRUE(newestStarting(control, "address\t").starts_with("address\tweb picture"));
    // The server's address is known only at run time, so the page asks for it in a prompt and the
    // test types it in.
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
    // Four addresses give four buttons, though the third is a web page and the fourth is empty: an
    // entry that cannot be shown as a picture still keeps its place and number.
    EXPECT_TRUE(grid.ends_with("/index.html ; \t返回\t图片1\t图片2\t图片3\t图片4")) << grid;
    EXPECT_EQ(control.command("press 图片2"), "ok");
    EXPECT_EQ(newestStarting(control, "图片2\t"),
              "图片2\tdocuments://apps/testimages/pics/b.png\t返回");
    // Two steps back: the first 返回 leaves the single picture for the grid, the second closes the
    // grid and lets the page reach its next prompt.
    EXPECT_EQ(control.command("press 返回"), "ok");
    EXPECT_TRUE(newestStarting(control, "我的图片\t").starts_with("我的图片\t"));
    EXPECT_EQ(control.command("press 返回"), "ok");
    EXPECT_EQ(newestStarting(control, "next\t"), "next\tgrid\t继续");
    EXPECT_EQ(control.command("press 继续"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"images done\""));
    EXPECT_FALSE(server.requestsTo("/a.png").empty());
}

// On a tablet the chooser is a popover pointing at the top left 300 x 300 of the page's
// view; a tap beside it cancels, which answers nothing.
TEST(ImageBrowserE2E, OnATabletTheChooserIsAPopoverThatATapOutsideCancels) {
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    const std::string pictures = folder / "Pictures";
    testing::writeFile(folder / "config/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + pictures + "\"\n");
    // Here the picture exists before the runner starts, so the first pick already finds a library.
    testing::writeFile(pictures + "/small.png", pngBytes(64, 48));
    RunnerProcess runner(
        {testBundle("images-tablet"), "--device", "tablet", "--trace-bridge"},
        {{"TESSERA_DIALOG_CONTROL", socketPath}, {"XDG_CONFIG_HOME", folder / "config"}});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine("\"images pick 1\""));
    ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());
    const std::string chooser = "选择图片\t" + pictures + "\t取消\tsmall.png";
    EXPECT_EQ(newestStarting(control, "选择图片\t"), chooser);
    EXPECT_EQ(control.command("where"), "popover 0 0 300 300");
    EXPECT_EQ(control.command("choose " + pictures + "/small.png"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"images picked "));
    // loggedText keeps the start it was asked for, so the 7 characters of "picked " are cut off to
    // leave the path.
    const std::string stored = runner.loggedText("images", "picked ").substr(7);
    EXPECT_TRUE(stored.starts_with(runner.home() + "/Documents/tmp/testimagestablet/")) << stored;
    EXPECT_EQ(gtk::GdkPixbufImageCodec().imageSize(stored), (ImageSize{64, 48}));

    ASSERT_TRUE(runner.waitForLine("\"images pick 2\""));
    EXPECT_EQ(newestStarting(control, "选择图片\t"), chooser);
    EXPECT_EQ(control.command("where"), "popover 0 0 300 300");
    EXPECT_EQ(control.command("tap-outside"), "ok");
    EXPECT_EQ(control.list(), std::vector<std::string>{});
    // Whatever the cancel sent reaches the page before the answer that sees this file.
    testing::writeFile(runner.home() + "/Documents/apps/testimagestablet/go", "");
    ASSERT_TRUE(runner.waitForLine("\"images go seen\""));
    // Counted over the whole run: the first pick adds one, and the cancelled one must add neither
    // a pick nor an error.
    size_t picked = 0;
    for (const std::string& line : runner.lines()) {
        picked += line.find("\"images picked ") != std::string::npos;
        EXPECT_EQ(line.find("\"images error "), std::string::npos) << line;
    }
    EXPECT_EQ(picked, 1u);
    // The distance between the iterators is the number of entries in the folder. One means that
    // the cancelled pick stored nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(runner.home() +
                                                                "/Documents/tmp/testimagestablet"),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace tessera
