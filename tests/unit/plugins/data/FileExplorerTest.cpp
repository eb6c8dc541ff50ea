#include "plugins/data/FileExplorer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "PluginHarness.h"
#include "doubles/ScriptedFilePicker.h"
#include "platform/Platform.h"
#include "util/AppEnvironment.h"
#include "widget/FileConfinement.h"

namespace tessera {
namespace {

using testing::intCallback;
using testing::textCallback;
using testing::writeFile;
using Statements = std::vector<std::string>;

TEST(FileExplorerIcon, KindsAndIconsByEnding) {
    struct Case {
        const char* name;
        bool folder;
        bool empty;
        int type;
        const char* image;
    };
    // The folder flag wins over the ending, so "dir.zip" as a folder keeps type 0. Endings match
    // in either case, and a name without one, such as "README", gets type 6 like an unknown
    // ending. The document endings share type 5 and differ only in their icon.
    const Case cases[] = {
        {"dir", true, false, 0, "img/plugin_file_folder.png"},
        {"dir.zip", true, true, 0, "img/plugin_file_emptyfolder.png"},
        {"a.JPG", false, false, 1, "img/plugin_file_photo.png"},
        {"a.jpeg", false, false, 1, "img/plugin_file_photo.png"},
        {"a.Png", false, false, 1, "img/plugin_file_photo.png"},
        {"a.gif", false, false, 1, "img/plugin_file_photo.png"},
        {"a.mp3", false, false, 2, "img/plugin_file_music.png"},
        {"a.MOV", false, false, 3, "img/plugin_file_video.png"},
        {"a.mp4", false, false, 3, "img/plugin_file_video.png"},
        {"a.avi", false, false, 3, "img/plugin_file_video.png"},
        {"a.3gp", false, false, 3, "img/plugin_file_video.png"},
        {"a.zip", false, false, 4, "img/plugin_file_zip.png"},
        {"a.txt", false, false, 5, "img/plugin_file_txt.png"},
        {"a.pdf", false, false, 5, "img/plugin_file_pdf.png"},
        {"a.doc", false, false, 5, "img/plugin_file_doc.png"},
        {"a.DOCX", false, false, 5, "img/plugin_file_doc.png"},
        {"a.ppt", false, false, 5, "img/plugin_file_ppt.png"},
        {"a.xls", false, false, 5, "img/plugin_file_excel.png"},
        {"a.bin", false, false, 6, "img/plugin_file_unknown.png"},
        {"README", false, false, 6, "img/plugin_file_unknown.png"},
    };
    for (const Case& c : cases) {
        FileExplorerIcon icon = fileExplorerIcon(c.name, c.folder, c.empty);
        EXPECT_EQ(icon.type, c.type) << c.name;
        EXPECT_EQ(icon.image, c.image) << c.name;
    }
    // The divisor is 1024 and the unit stays kB even for small files: 1000 / 1024 = 0.9766, shown
    // as "0.98 kB".
    EXPECT_EQ(fileExplorerSizeText(2048), "2.00 kB");
    EXPECT_EQ(fileExplorerSizeText(1000), "0.98 kB");
    EXPECT_EQ(fileExplorerSizeText(0), "0.00 kB");
}

class ExplorerTest : public ::testing::Test {
  protected:
    // The members exist before this body runs, so the harness has set up its platform by now.
    // Changing a copy and setting it back swaps only the picker and keeps the other services.
    ExplorerTest() {
        Platform services = tessera::platform();
        services.filePicker = &picker;
        setPlatform(services);
        writeFile(docs + "/sub/inner.txt", "inner");
        // Made directly, since writing a file into it would leave it no longer empty.
        g_mkdir_with_parents((docs + "/empty").c_str(), 0755);
        writeFile(docs + "/b.txt", std::string(2048, 'b'));
        writeFile(docs + "/A.jpg", "jpg");
        writeFile(docs + "/song.mp3", "mp3");
    }

    Statements call(const std::string& method, std::vector<std::string> args = {}) {
        return harness.call(method, std::move(args));
    }
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        // With no picker open there is no page, and the default one gives an empty list instead of
        // reading an optional without a value.
        FilePickerPage page = picker.page().value_or(FilePickerPage{});
        for (const FilePickerRow& row : page.rows) {
            names.push_back(row.name);
        }
        return names;
    }

    testing::PluginHarness harness{"uexFileMgr"};
    testing::ScriptedFilePicker picker;
    // This and the next field are read from the harness while the fixture is built, so they must
    // stay declared after it.
    const std::string docs = harness.documents();
    const std::string bundle = harness.platform().bundle();
};

TEST_F(ExplorerTest, ShowsTheFolderAsRows) {
    EXPECT_TRUE(call("explorer", {docs}).empty());
    ASSERT_TRUE(picker.isOpen());
    FilePickerPage page = *picker.page();
    // The header is the path below the application's home, not the full path on disk.
    EXPECT_EQ(page.header, "/Documents");
    EXPECT_TRUE(page.backEnabled);
    // Folders come before files, and each group is sorted by name. The row numbers used below
    // depend on this order.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"empty", "sub", "A.jpg", "b.txt", "song.mp3"}));
    EXPECT_EQ(page.rows[0].iconPath, bundle + "/img/plugin_file_emptyfolder.png");
    EXPECT_EQ(page.rows[1].iconPath, bundle + "/img/plugin_file_folder.png");
    EXPECT_TRUE(page.rows[1].disclosure);
    EXPECT_TRUE(page.rows[1].sizeText.empty());
    EXPECT_EQ(page.rows[2].iconPath, bundle + "/img/plugin_file_photo.png");
    EXPECT_FALSE(page.rows[3].disclosure);
    EXPECT_EQ(page.rows[3].sizeText, "2.00 kB");
    // The match must cover the whole text, so a time after the date would fail here.
    EXPECT_TRUE(std::regex_match(page.rows[3].dateText, std::regex(R"(\d{4}-\d{2}-\d{2})")))
        << page.rows[3].dateText;
    EXPECT_EQ(page.rows[4].iconPath, bundle + "/img/plugin_file_music.png");
}

TEST_F(ExplorerTest, NavigationAndChoice) {
    call("explorer", {docs});
    // An empty folder is not entered.
    ASSERT_TRUE(picker.tapRowNamed("empty"));
    // The tap itself succeeds, so the unchanged header is what shows that the folder was not
    // entered.
    EXPECT_EQ(picker.page()->header, "/Documents");
    ASSERT_TRUE(picker.tapRowNamed("sub"));
    EXPECT_EQ(picker.page()->header, "/Documents/sub");
    EXPECT_EQ(rowNames(), std::vector<std::string>{"inner.txt"});
    ASSERT_TRUE(picker.pressBack());
    EXPECT_EQ(picker.page()->header, "/Documents");
    // Back goes up to the application's home and stops there.
    ASSERT_TRUE(picker.pressBack());
    // The home itself is shown as "/". Back is disabled there, and pressing it is refused.
    EXPECT_EQ(picker.page()->header, "/");
    EXPECT_FALSE(picker.page()->backEnabled);
    EXPECT_FALSE(picker.pressBack());
    ASSERT_TRUE(picker.tapRowNamed("Documents"));
    ASSERT_TRUE(picker.tapRowNamed("sub"));

    // Cleared so that the comparison below sees only what the choice sends.
    harness.page().clearStatements();
    ASSERT_TRUE(picker.tapRowNamed("inner.txt"));
    EXPECT_FALSE(picker.isOpen());
    // The page gets the full path on disk, although the headers showed it relative to the home.
    EXPECT_EQ(harness.page().statements(),
              Statements{textCallback("uexFileMgr.cbExplorer", 0, 0, docs + "/sub/inner.txt")});
}

TEST_F(ExplorerTest, CancelAnswersNothing) {
    call("explorer", {docs + "/sub"});
    EXPECT_EQ(picker.page()->header, "/Documents/sub");
    harness.page().clearStatements();
    ASSERT_TRUE(picker.pressCancel());
    EXPECT_FALSE(picker.isOpen());
    EXPECT_TRUE(harness.page().statements().empty());
}

TEST_F(ExplorerTest, RootsThatNameNoFolderOpenTheDocumentsFolder) {
    // No argument is a fault, yet the picker opens.
    EXPECT_EQ(call("explorer"), Statements{testing::errorStatement(0, 1091001, "参数错误")});
    EXPECT_EQ(picker.page()->header, "/Documents");
    // An empty text, a missing path and a path to a file fall back without an error statement,
    // unlike the call with no argument above.
    for (const std::string& root : {std::string(), docs + "/missing", docs + "/b.txt"}) {
        EXPECT_TRUE(call("explorer", {root}).empty()) << root;
        EXPECT_EQ(picker.page()->header, "/Documents") << root;
    }
    // Each call replaced the picker before it.
    EXPECT_EQ(picker.shownCount(), 4u);
    EXPECT_TRUE(picker.isOpen());
}

TEST_F(ExplorerTest, APickerOpenedOutsideTheHomeCanComeBack) {
    testing::TempDir outside;
    writeFile(outside / "deep/file.txt", "x");
    // A folder outside the home that pages may use, named by a file URL.
    Settings settings = AppEnvironment::current().settings();
    // This extra root is what lets the picker open there. RefusedRootsAndChosenFiles uses the same
    // page address and the same kind of root without it, and lands in the documents folder.
    settings.set(settings_keys::kFileExtraRoots, nlohmann::json::array({outside.path()}));
    AppEnvironment::current().setSettings(settings);
    harness.page().setCurrentUrl("file://" + bundle + "/widget/index.html");
    call("explorer", {"file://" + outside.path()});
    // Outside the home, the folder the picker was opened at is the upper limit, so back is enabled
    // only after going deeper.
    EXPECT_FALSE(picker.page()->backEnabled);
    ASSERT_TRUE(picker.tapRowNamed("deep"));
    EXPECT_TRUE(picker.page()->backEnabled);
    ASSERT_TRUE(picker.pressBack());
    // A folder outside the home has no short form, so its header is the full path.
    EXPECT_EQ(picker.page()->header, outside.path());
    EXPECT_FALSE(picker.page()->backEnabled);
}

// A root the page may not read opens the picker at the documents folder; the file the
// user chooses becomes readable for the rest of the run, but not writable.
TEST_F(ExplorerTest, RefusedRootsAndChosenFiles) {
    testing::TempDir outside;
    writeFile(outside / "a.txt", "x");
    harness.page().setCurrentUrl("file://" + bundle + "/widget/index.html");
    call("explorer", {"file://" + outside.path()});
    EXPECT_EQ(picker.page()->header, "/Documents");

    // The file is registered directly instead of being tapped in the picker, so this part tests
    // only the confinement rules.
    FileConfinement::current().addChosenFile(outside / "a.txt");
    EXPECT_TRUE(FileConfinement::current().confine(outside / "a.txt", FileAccess::Read));
    EXPECT_FALSE(FileConfinement::current().confine(outside / "a.txt", FileAccess::ReadWrite));
    FileConfinement::current().forgetChosenFiles();
    // Forgetting the choice takes the read access away again, so it came from the choice and from
    // no other rule.
    EXPECT_FALSE(FileConfinement::current().confine(outside / "a.txt", FileAccess::Read));
}

TEST_F(ExplorerTest, AnEmptyFolderShowsOneBlankRow) {
    call("explorer", {docs + "/empty"});
    ASSERT_EQ(picker.page()->rows.size(), 1u);
    EXPECT_TRUE(picker.page()->rows[0].name.empty());
    // The blank row can be tapped but stands for no file, so the tap must neither choose something
    // nor close the picker.
    EXPECT_TRUE(picker.tapRow(0));
    EXPECT_TRUE(picker.isOpen());
}

}  // namespace
}  // namespace tessera
