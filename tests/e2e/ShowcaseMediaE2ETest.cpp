// The showcase's Media page in the real runner, its buttons pressed one after the other
// by a script loaded into the page (tests/fixtures/showcase-media): a sound recorded
// from `audiotestsrc` and played back on the recorder screen, then in the background to
// a fakesink that keeps the clock, the pool, the list player, two pictures picked from
// the pictures folder and the grid of both. The screens are driven through the
// automation socket; the page hears of the screens it cannot see close through files
// the test writes.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RunnerOnFailure.h"
#include "RunnerProcess.h"
#include "ScreenControl.h"
#include "TestFiles.h"
#include "backends/gtk/GdkPixbufImageCodec.h"

namespace tessera {
namespace {

using testing::newestStarting;
using testing::ScreenControl;

void writePng(const std::string& path, int width, int height) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, 0x40a060ff);
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
    testing::writeFile(path, std::string(buffer, size));
    g_free(buffer);
    g_object_unref(pixbuf);
}

TEST(ShowcaseMediaE2E, TheButtonsOfTheMediaPageWork) {
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    const std::string pictures = folder / "Pictures";
    testing::writeFile(folder / "config/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + pictures + "\"\n");
    writePng(pictures + "/a.png", 80, 60);
    writePng(pictures + "/b.png", 30, 40);
    testing::writeFile(
        folder / "settings.json",
        R"({"audio.sink": "fakesink sync=true", "audio.source": "audiotestsrc is-live=true"})");
    RunnerProcess runner(
        {testBundle("showcase-media"), "--settings", folder / "settings.json", "--trace-bridge"},
        {{"TESSERA_DIALOG_CONTROL", socketPath}, {"XDG_CONFIG_HOME", folder / "config"}});
    ASSERT_TRUE(runner.started());
    testing::RunnerOnFailure showRunner(runner);
    const std::string data = runner.home() + "/Documents/apps/showcase";
    ASSERT_TRUE(runner.waitForLine("\"showcase record asked\""));
    ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());

    // About two seconds recorded, played back on the screen and used.
    EXPECT_EQ(newestStarting(control, "录音\t"), "录音\t 00:00:00\t返回\t录音\t播放\t使用");
    EXPECT_EQ(control.command("press 录音"), "ok");
    EXPECT_EQ(newestStarting(control, "录音\t00:00:02"), "录音\t00:00:02\t返回\t录音\t播放\t使用");
    EXPECT_EQ(control.command("press 录音"), "ok");
    EXPECT_EQ(control.command("press 播放"), "ok");
    EXPECT_EQ(control.command("press 使用"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"showcase playing\""));

    // The list player lists the recording; its row plays and comes back to the list.
    ASSERT_TRUE(runner.waitForLine("\"showcase list asked\""));
    EXPECT_EQ(newestStarting(control, "播放列表\t"), "播放列表\t\t关闭\tmyrecord.aif");
    EXPECT_EQ(control.command("press myrecord.aif"), "ok");
    EXPECT_EQ(newestStarting(control, "myrecord.aif\t"), "myrecord.aif\t\t返回");
    EXPECT_EQ(newestStarting(control, "播放列表\t"), "播放列表\t\t关闭\tmyrecord.aif");
    EXPECT_EQ(control.command("press 关闭"), "ok");
    testing::writeFile(data + "/driving/list done", "");

    // Two pictures, one pick each.
    const std::string chooser = "选择图片\t" + pictures + "\t取消\ta.png\tb.png";
    ASSERT_TRUE(runner.waitForLine("\"showcase pick asked\""));
    EXPECT_EQ(newestStarting(control, "选择图片\t"), chooser);
    EXPECT_EQ(control.command("choose " + pictures + "/a.png"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"showcase pick asked again\""));
    EXPECT_EQ(newestStarting(control, "选择图片\t"), chooser);
    EXPECT_EQ(control.command("choose " + pictures + "/b.png"), "ok");

    // The grid of both, each opened in a viewer of its own.
    ASSERT_TRUE(runner.waitForLine("\"showcase view asked\""));
    const std::string grid = newestStarting(control, "我的图片\t");
    const std::string stored = "documents://tmp/showcase/";
    EXPECT_TRUE(grid.starts_with("我的图片\t" + stored)) << grid;
    EXPECT_TRUE(grid.ends_with("\t返回\t图片1\t图片2")) << grid;
    for (const std::string caption : {"图片1", "图片2"}) {
        EXPECT_EQ(control.command("press " + caption), "ok");
        EXPECT_TRUE(newestStarting(control, caption + "\t").starts_with(caption + "\t" + stored));
        EXPECT_EQ(control.command("press 返回"), "ok");
        EXPECT_TRUE(newestStarting(control, "我的图片\t").starts_with("我的图片\t"));
    }
    EXPECT_EQ(control.command("press 返回"), "ok");
    testing::writeFile(data + "/driving/view done", "");

    // What the page shows in its results, oldest first.
    ASSERT_TRUE(runner.waitForLine("\"showcase shown "));
    auto shown =
        nlohmann::json::parse(runner.loggedText("showcase", "shown ").substr(6), nullptr, false);
    ASSERT_TRUE(shown.is_array());
    std::vector<std::string> events;
    for (const auto& line : shown) {
        events.push_back(line.get<std::string>());
    }
    ASSERT_EQ(events.size(), 5u) << shown.dump();
    EXPECT_EQ(events[0], "recorded: " + data + "/audio/myrecord.aif");
    EXPECT_EQ(events[1], "the sound ended");
    EXPECT_EQ(events[2], "in the pool as 1");
    gtk::GdkPixbufImageCodec codec;
    const ImageSize sizes[] = {{80, 60}, {30, 40}};
    std::vector<std::string> picked;
    for (size_t i = 0; i < 2; ++i) {
        const std::string& event = events[3 + i];
        ASSERT_TRUE(event.starts_with("picked: " + runner.home() + "/Documents/tmp/showcase/"))
            << event;
        picked.push_back(event.substr(8));
        EXPECT_EQ(codec.imageSize(picked.back()), sizes[i]) << event;
    }
    EXPECT_NE(picked[0], picked[1]);
    EXPECT_TRUE(grid.starts_with("我的图片\t" + stored +
                                 picked[0].substr(picked[0].rfind('/') + 1) + " ; " + stored +
                                 picked[1].substr(picked[1].rfind('/') + 1)))
        << grid;
}

}  // namespace
}  // namespace tessera
