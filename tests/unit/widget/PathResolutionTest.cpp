/*
 * Checks how a text written in a page becomes a file path or an address, given the page's own
 * address, the widget shown and the widget folders. The fixture builds a main widget inside the
 * bundle and an installed one under the documents folder, both completed against the same
 * temporary environment. Tables of cases then go through resolvePagePath, most of them by way of a
 * helper that fixes the page to the main widget's index. A text that gives no path is expected as
 * an empty optional, not as an empty string.
 */
#include "widget/PathResolution.h"

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "util/BUtility.h"
#include "widget/WidgetFolders.h"

namespace tessera {
namespace {

using testing::EnvironmentScope;

class PathResolutionTest : public ::testing::Test {
  protected:
    // The ids, type and relative paths have to be set before completeWidgetPaths runs, because it
    // works on the record as it stands together with the bundle and documents folders.
    void SetUp() override {
        main = std::make_shared<WWidget>();
        main->appId = "w1";
        main->wgtType = F_WWIDGET_MAINWIDGET;
        main->widgetPath = "widget";
        main->indexUrl = "widget/index.html";
        completeWidgetPaths(*main, R, D);

        installed = std::make_shared<WWidget>();
        installed->appId = "a1";
        installed->wgtType = F_WWIDGET_INSTALLED;
        installed->widgetPath = "widgets/a1";
        completeWidgetPaths(*installed, R, D);
    }

    // The page stays the main widget's index even when another widget is passed, so a differing
    // result comes from the widget alone.
    std::optional<std::string> resolve(const std::string& text, const WWidget* widget) {
        return resolvePagePath(text, page, widget, folders);
    }

    // The order of these fields matters, since C++ initializes them from top to bottom: R and D
    // ask scope, page is built from R, and folders reads the current environment, which scope has
    // to have set up first.
    EnvironmentScope scope;
    const std::string R = scope.bundle();
    const std::string D = scope.documents();
    const std::string page = "file://" + R + "/widget/index.html";
    WidgetFolders folders{AppEnvironment::current()};
    std::shared_ptr<WWidget> main;
    std::shared_ptr<WWidget> installed;
};

TEST_F(PathResolutionTest, PagePathsBecomeFilePaths) {
    // The page lies in R/widget, so one ".." leads to R and a second one to the parent of R, whose
    // name is known only at run time.
    GUniqueString parentOfR(g_path_get_dirname(R.c_str()));
    struct Case {
        std::string text;
        std::optional<std::string> expected;
    };
    // A leading slash does not by itself make a text absolute: "/etc/x" is appended to the page's
    // folder and keeps its slash, hence the double one. The home folder counts as a prefix only at
    // a folder boundary, so the home path followed directly by "x/evil" is treated as relative
    // too.
    const Case cases[] = {
        {"data/a.txt", R + "/widget/data/a.txt"},
        {"../x.txt", R + "/x.txt"},
        {"../../x.txt", std::string(parentOfR.get()) + "/x.txt"},
        {"../../../../../../../../../../../../x.txt", "/x.txt"},  // never above the root
        {"wgt://photos/a.jpg", D + "/apps/w1/photos/a.jpg"},
        {"res://icon.png", R + "/widget/wgtRes/icon.png"},
        {"wgts://w2/config.xml", D + "/widgets/w2/config.xml"},
        {"/var/mobile/tmp/a.txt", "/var/mobile/tmp/a.txt"},
        {"/private/var/mobile/a", "/private/var/mobile/a"},
        {"/Users/x", "/Users/x"},
        {"assets-library://asset/x.JPG", "assets-library://asset/x.JPG"},
        {"http://host/a.png", "http://host/a.png"},
        {"https://host/a.png", "https://host/a.png"},
        {"data%20file.txt", R + "/widget/data file.txt"},
        {"%E4%B8%AD.txt", R + "/widget/\xE4\xB8\xAD.txt"},
        {"/etc/x", R + "/widget//etc/x"},
        {"file:///tmp/f.txt", "/tmp/f.txt"},
        // Paths inside the home and the bundle are handed on unchanged, so a path one
        // plug-in returns can be given to another.
        {scope.home() + "/Documents/apps/w1/photo/1.jpg",
         scope.home() + "/Documents/apps/w1/photo/1.jpg"},
        {R + "/widget/wgtRes/icon.png", R + "/widget/wgtRes/icon.png"},
        {scope.home() + "x/evil", R + "/widget/" + scope.home() + "x/evil"},
        // Texts that do not decode give nothing.
        {"a%ZZ", std::nullopt},
        {"%FF%FE", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolve(c.text, main.get()), c.expected) << c.text;
    }
    EXPECT_EQ(BUtility::fileisDirectoy(D + "/apps/w1"), 1);
}

// The engine reports a page's address percent-encoded, with its query and fragment; the
// page's own text arrives decoded. Both must name the same folders.
TEST_F(PathResolutionTest, EncodedPageAddresses) {
    // Both strings name one folder: the bytes E5 BA 94 E7 94 A8 written here are the escapes
    // %E5%BA%94%E7%94%A8 of the encoded form, and %20 is the space.
    const std::string folder = "/home/u/My Apps/\xE5\xBA\x94\xE7\x94\xA8.app/widget";
    const std::string encoded = "file:///home/u/My%20Apps/%E5%BA%94%E7%94%A8.app/widget";
    struct Case {
        std::string page;
        std::string text;
        std::optional<std::string> expected;
    };
    // The slashes in "?from=/a/b/c#top/x" must not count when the page's folder is sought, or the
    // folder would end inside the query. An escaped question mark, %3F, belongs to the file name
    // and starts no query.
    const Case cases[] = {
        {encoded + "/index.html", "data/a.txt", folder + "/data/a.txt"},
        {encoded + "/index.html", "../x.txt", "/home/u/My Apps/\xE5\xBA\x94\xE7\x94\xA8.app/x.txt"},
        {encoded + "/index.html", "a%20b.txt", folder + "/a b.txt"},
        {encoded + "/index.html?from=/a/b/c#top/x", "data/a.txt", folder + "/data/a.txt"},
        {encoded + "/%3F.html", "a.txt", folder + "/a.txt"},
        {"file:///a/%FF.html", "a.txt", "/a/a.txt"},  // a name that is not UTF-8 stays bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolvePagePath(c.text, c.page, main.get(), folders), c.expected) << c.page;
    }
}

TEST_F(PathResolutionTest, OtherWidgetsAndPages) {
    EXPECT_EQ(resolve("res://icon.png", installed.get()), D + "/widgets/a1/wgtRes/icon.png");
    EXPECT_EQ(resolve("wgt://notes.txt", installed.get()), D + "/widgets/a1/notes.txt");
    EXPECT_EQ(
        resolvePagePath("img/a.png", std::string("http://host/app/p.html"), main.get(), folders),
        "http://host/app/img/a.png");
    // On a web page a leading slash starts again at the host, so "/app" is dropped. This differs
    // from file pages, where the text is appended to the folder.
    EXPECT_EQ(
        resolvePagePath("/img/a.png", std::string("https://host/app/p.html"), main.get(), folders),
        "https://host/img/a.png");
    // Without a page or, for the widget schemes, without a widget there is no path.
    EXPECT_EQ(resolvePagePath("a.txt", std::nullopt, main.get(), folders), std::nullopt);
    EXPECT_EQ(resolvePagePath("a.txt", std::string(""), main.get(), folders), std::nullopt);
    EXPECT_EQ(resolve("wgt://a", nullptr), std::nullopt);
    EXPECT_EQ(resolve("wgts://a", nullptr), D + "/widgets/a");
}

}  // namespace
}  // namespace tessera
