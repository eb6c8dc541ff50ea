#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PluginHarness.h"
#include "backends/gtk/GdkPixbufImageCodec.h"
#include "doubles/ConsoleCapture.h"
#include "doubles/ImageDoubles.h"
#include "plugins/device/EUExImageBrowser.h"
#include "util/AppEnvironment.h"
#include "widget/WWidget.h"

namespace tessera {
namespace {

using testing::errorStatement;
using testing::PluginHarness;
using testing::writeFile;
using Statements = std::vector<std::string>;

std::shared_ptr<WWidget> widgetWithAppId(const std::string& appId) {
    auto widget = std::make_shared<WWidget>();
    widget->appId = appId;
    return widget;
}

void writePng(const std::string& path, int width, int height) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, 0x3366ccff);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr));
    g_object_unref(pixbuf);
}

class ImageBrowserTest : public ::testing::Test {
  protected:
    explicit ImageBrowserTest(const std::string& appId = "w1")
        : harness("uexImageBrowser", widgetWithAppId(appId)) {
        platform().imageScreens = &screens;
        platform().images = &codec;
        screens.library = harness.platform().home() + "/Pictures";
        writePng(*screens.library + "/a.png", 80, 60);
    }
    std::string pickFolder() const { return harness.documents() + "/tmp/w1"; }
    // The path the pick callback sent.
    std::string picked() {
        harness.page().clearStatements();
        EXPECT_TRUE(screens.choose(*screens.library + "/a.png"));
        Statements sent = harness.page().statements();
        EXPECT_EQ(sent.size(), 1u);
        const std::string prefix = "if(uexImageBrowser.cbPick!=null){uexImageBrowser.cbPick(0,0,'";
        if (sent.size() != 1 || !sent[0].starts_with(prefix)) {
            return {};
        }
        return sent[0].substr(prefix.size(), sent[0].size() - prefix.size() - 4);
    }

    testing::ScriptedImageScreens screens;
    gtk::GdkPixbufImageCodec codec;
    PluginHarness harness;
};

TEST_F(ImageBrowserTest, PickStoresAJpegAndNeverReplacesAPicture) {
    EXPECT_TRUE(harness.call("pick").empty());
    ASSERT_TRUE(screens.chooserOpen());
    EXPECT_EQ(screens.state().chooserFolder, *screens.library);
    EXPECT_FALSE(screens.state().anchor.has_value());  // a phone: no popover
    const std::string first = picked();
    ASSERT_TRUE(first.starts_with(pickFolder() + "/")) << first;
    EXPECT_EQ(codec.imageSize(first), (ImageSize{80, 60}));

    // Picks in the same second (or a name coming round again) take a suffix.
    harness.call("pick");
    const std::string second = picked();
    harness.call("pick");
    const std::string third = picked();
    EXPECT_NE(second, first);
    EXPECT_NE(third, second);
    EXPECT_TRUE(codec.imageSize(first).has_value());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pickFolder()),
                            std::filesystem::directory_iterator()),
              3);

    harness.call("pick");
    harness.page().clearStatements();
    EXPECT_TRUE(screens.cancel());
    EXPECT_TRUE(harness.page().statements().empty());
}

TEST_F(ImageBrowserTest, OnATabletTheChooserPointsAtTheViewAndACancelAnswersNothing) {
    AppEnvironment::current().setDevice({768, 1024});
    EXPECT_TRUE(harness.call("pick").empty());
    ASSERT_TRUE(screens.state().anchor.has_value());
    EXPECT_EQ(screens.state().anchor->view, &harness.view());
    EXPECT_EQ(screens.state().anchor->rect, (Rect{0, 0, 300, 300}));
    EXPECT_TRUE(screens.cancel());
    EXPECT_TRUE(harness.page().statements().empty());
    EXPECT_FALSE(std::filesystem::exists(pickFolder()));
}

TEST_F(ImageBrowserTest, NamesAreTheLastSixDigitsOfTheSeconds) {
    EXPECT_EQ(EUExImageBrowser::pictureBaseName(851234567), "234567");
    EXPECT_EQ(EUExImageBrowser::pictureBaseName(851034567), "034567");
    EXPECT_EQ(EUExImageBrowser::pictureBaseName(4567), "4567");
}

TEST_F(ImageBrowserTest, WithoutAPhotoLibraryPickAnswers1100108) {
    const std::optional<std::string> cases[] = {
        std::nullopt, harness.platform().home() + "/nowhere", *screens.library + "/a.png"};
    for (const auto& library : cases) {
        screens.library = library;
        EXPECT_EQ(harness.call("pick"), Statements{errorStatement(0, 1100108, "设备不支持错误")});
    }
    EXPECT_EQ(screens.state().shown, 0);
}

class UnsafeAppIdTest : public ImageBrowserTest {
  protected:
    UnsafeAppIdTest() : ImageBrowserTest("..") {}
};

TEST_F(UnsafeAppIdTest, AnUnsafeAppIdStoresNothing) {
    testing::ConsoleCapture console;
    EXPECT_TRUE(harness.call("pick").empty());
    EXPECT_EQ(screens.state().shown, 0);
    EXPECT_EQ(console.lines().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(harness.documents() + "/tmp"));
}

TEST_F(ImageBrowserTest, OpenShowsTheViewerOrTheGridWithMappedAddresses) {
    EXPECT_EQ(harness.call("open"), Statements{errorStatement(0, 1100201, "参数错误")});
    EXPECT_EQ(harness.call("open", {""}), Statements{errorStatement(0, 1100201, "参数错误")});

    EXPECT_TRUE(harness.call("open", {"https://example.com/a.png"}).empty());
    EXPECT_EQ(screens.state().title, "预览");
    EXPECT_FALSE(screens.state().grid);
    ASSERT_EQ(screens.state().photos.size(), 1u);
    EXPECT_EQ(screens.state().photos[0].address, "https://example.com/a.png");
    EXPECT_EQ(screens.state().photos[0].caption, "");

    writeFile(harness.documents() + "/pics/b c.png", "x");
    harness.platform().writeBundleFile("widget/img/d.png", "x");
    writeFile(harness.platform().home() + "/tmp/e.png", "x");
    std::filesystem::create_directories(harness.documents() + "/folder");
    testing::ConsoleCapture console;
    harness.call("open",
                 {"http://127.0.0.1/x.png," + harness.documents() + "/pics/b c.png," +
                  harness.platform().bundle() + "/widget/img/d.png,/etc/passwd," +
                  harness.documents() + "/folder," + harness.platform().home() + "/tmp/e.png"});
    EXPECT_EQ(screens.state().title, "我的图片");
    EXPECT_TRUE(screens.state().grid);
    EXPECT_EQ(screens.state().closed, 1);  // the first viewer went
    std::vector<std::string> addresses;
    std::vector<std::string> captions;
    for (const ViewerPhoto& photo : screens.state().photos) {
        addresses.push_back(photo.address);
        captions.push_back(photo.caption);
    }
    EXPECT_EQ(addresses,
              (std::vector<std::string>{"http://127.0.0.1/x.png", "documents://pics/b c.png",
                                        "bundle://widget/img/d.png", "", "",
                                        harness.platform().home() + "/tmp/e.png"}));
    EXPECT_EQ(captions,
              (std::vector<std::string>{"图片1", "图片2", "图片3", "图片4", "图片5", "图片6"}));
    EXPECT_TRUE(console.contains("no regular file"));
    EXPECT_EQ(console.countContaining("不识别的图片路径"), 1u);

    harness.view().meUExManager->clean();
    EXPECT_EQ(screens.state().closed, 2);
}

TEST_F(ImageBrowserTest, ASecondCommandAndAPageChangeCloseTheChooser) {
    harness.call("pick");
    harness.call("open", {"http://a/b.png"});
    EXPECT_FALSE(screens.chooserOpen());
    EXPECT_EQ(screens.state().closed, 1);
    harness.call("pick");
    EXPECT_FALSE(screens.state().viewerOpen);
    harness.view().meUExManager->clean();
    EXPECT_FALSE(screens.chooserOpen());
    EXPECT_FALSE(screens.choose(*screens.library + "/a.png"));
}

}  // namespace
}  // namespace tessera
