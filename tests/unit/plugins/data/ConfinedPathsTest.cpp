// What a page can reach through the file plug-ins: every path form a page may write is
// resolved and then confined to the application's folders.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PluginHarness.h"
#include "doubles/ConsoleCapture.h"
#include "util/AppEnvironment.h"
#include "widget/FileConfinement.h"
#include "widget/WWidget.h"

namespace tessera {
namespace {

using testing::intCallback;
using testing::pathExists;
using testing::readFile;
using testing::writeFile;
using Statements = std::vector<std::string>;

std::shared_ptr<WWidget> mainWidget() {
    auto widget = std::make_shared<WWidget>();
    widget->appId = "w1";
    widget->wgtType = F_WWIDGET_MAINWIDGET;
    return widget;
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// A page of the main widget in the bundle, a secret file outside every folder of the
// application, and links planted in the documents folder that lead to it.
class ConfinedPathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeFile(secret, "secret");
        harness.platform().writeBundleFile("widget/index.html", "page text");
        GUniqueString page(g_filename_to_uri(
            (harness.platform().bundle() + "/widget/index.html").c_str(), nullptr, nullptr));
        harness.page().setCurrentUrl(page.get());
        ASSERT_EQ(symlink(outside.path().c_str(), (docs + "/escape").c_str()), 0);
        ASSERT_EQ(symlink(secret.c_str(), (docs + "/escape.txt").c_str()), 0);
    }

    Statements call(const std::string& method, std::vector<std::string> args) {
        return harness.call(method, std::move(args));
    }
    void setExtraRoots(nlohmann::json roots) {
        Settings settings = AppEnvironment::current().settings();
        settings.set(settings_keys::kFileExtraRoots, std::move(roots));
        AppEnvironment::current().setSettings(settings);
    }

    testing::PluginHarness harness{"uexFileMgr", mainWidget()};
    const std::string docs = harness.documents();
    const std::string home = harness.platform().home();
    testing::TempDir outside;
    const std::string secret = outside / "secret.txt";
};

TEST_F(ConfinedPathsTest, NoPathFormReachesAFileOutside) {
    // The secret as the page would name it after enough steps up to reach the root.
    const std::string fromRoot = secret.substr(1);
    const std::string outsideName = outside.path().substr(outside.path().rfind('/') + 1);
    const std::vector<std::string> forms = {
        repeated("../", 30) + fromRoot,
        repeated("%2E%2E%2F", 30) + fromRoot,
        "file://" + secret,
        "file://" + docs + "/../../" + repeated("../", 30) + fromRoot,
        secret,  // resolved relative to the page: a file of the bundle, which is read-only
        docs + "/escape.txt",
        docs + "/escape/secret.txt",
        docs + "/escape/../escape/secret.txt",
        home + "/../" + outsideName + "/secret.txt",
        "wgt://" + repeated("../", 30) + fromRoot,
        "wgt://../../../../" + repeated("../", 30) + fromRoot,
        "res://" + repeated("../", 30) + fromRoot,
        "wgts://" + repeated("../", 30) + fromRoot,
        "wgt://../../escape.txt",
    };
    const std::string deleted = "uexFileMgr.cbDeleteFileByPath";
    for (const std::string& form : forms) {
        testing::ConsoleCapture console;
        EXPECT_EQ(call("deleteFileByPath", {form}), Statements{intCallback(deleted, 0, 2, 1)})
            << form;
        ASSERT_EQ(readFile(secret), "secret") << form;
        // One line names the method; it never quotes what the page asked for.
        EXPECT_EQ(console.countContaining("uexFileMgr.deleteFileByPath: "), 1u) << form;
        for (const std::string& line : console.lines()) {
            if (line.find("uexFileMgr.") != std::string::npos) {
                EXPECT_EQ(line.find("secret"), std::string::npos) << line;
            }
        }

        // Nor can the page learn whether the file is there, or open it.
        EXPECT_EQ(call("isFileExistByPath", {form}),
                  Statements{intCallback("uexFileMgr.cbIsFileExistByPath", 0, 2, 0)})
            << form;
        EXPECT_TRUE(call("getFileTypeByPath", {form}).empty()) << form;
        EXPECT_EQ(call("openFile", {"1", form, "1"}),
                  Statements{intCallback("uexFileMgr.cbOpenFile", 1, 2, 1)})
            << form;
        EXPECT_EQ(call("openFile", {"2", form, "3"}),
                  Statements{intCallback("uexFileMgr.cbOpenFile", 2, 2, 1)})
            << form;
    }
    EXPECT_EQ(readFile(secret), "secret");
    EXPECT_EQ(readFile(docs + "/escape.txt"), "secret");  // the planted link stays too
}

TEST_F(ConfinedPathsTest, TheHomeIsWritableTheBundleOnlyReadable) {
    const std::string created = "uexFileMgr.cbCreateFile";
    struct Case {
        std::string path;
        int answer;
        std::string lands;  // where the file is then, when created
    };
    const Case cases[] = {
        {"wgt://notes/a.txt", 0, docs + "/apps/w1/notes/a.txt"},
        {"wgt://../../b.txt", 0, docs + "/b.txt"},
        {"file://" + docs + "/c%20d.txt", 0, docs + "/c d.txt"},
        {docs + "/e.txt", 0, docs + "/e.txt"},
        {home + "/tmp/f.txt", 0, home + "/tmp/f.txt"},
        {"data/new.txt", 1, ""},  // beside the page, in the bundle
        {"res://new.txt", 1, ""},
        {"file://" + harness.platform().bundle() + "/widget/new.txt", 1, ""},
    };
    int id = 10;
    for (const Case& c : cases) {
        std::string sid = std::to_string(++id);
        EXPECT_EQ(call("createFile", {sid, c.path}),
                  Statements{intCallback(created, id, 2, c.answer)})
            << c.path;
        if (!c.lands.empty()) {
            EXPECT_TRUE(pathExists(c.lands)) << c.path;
        }
    }
    EXPECT_FALSE(pathExists(harness.platform().bundle() + "/widget/data"));

    // A page reads its own bundle, but what it opened there stays read-only.
    EXPECT_EQ(call("isFileExistByPath", {"index.html"}),
              Statements{intCallback("uexFileMgr.cbIsFileExistByPath", 0, 2, 1)});
    EXPECT_EQ(call("openFile", {"1", "index.html", "1"}),
              Statements{intCallback("uexFileMgr.cbOpenFile", 1, 2, 0)});
    EXPECT_EQ(call("readFile", {"1", "-1"}),
              Statements{testing::textCallback("uexFileMgr.cbReadFile", 1, 0, "page text")});
    EXPECT_TRUE(call("writeFile", {"1", "0", "changed"}).empty());
    EXPECT_EQ(call("deleteFileByID", {"1"}),
              Statements{intCallback("uexFileMgr.cbDeleteFileByID", 1, 2, 1)});
    EXPECT_EQ(call("deleteFileByPath", {"index.html"}),
              Statements{intCallback("uexFileMgr.cbDeleteFileByPath", 0, 2, 1)});
    EXPECT_EQ(readFile(harness.platform().bundle() + "/widget/index.html"), "page text");
}

TEST_F(ConfinedPathsTest, ExtraRootsAreWritable) {
    testing::TempDir extra;
    setExtraRoots(nlohmann::json::array({extra.path()}));
    EXPECT_EQ(call("createFile", {"1", "file://" + extra.path() + "/x.txt"}),
              Statements{intCallback("uexFileMgr.cbCreateFile", 1, 2, 0)});
    EXPECT_TRUE(call("writeFile", {"1", "0", "kept"}).empty());
    EXPECT_EQ(readFile(extra / "x.txt"), "kept");
    // The secret's folder is still not one of them.
    EXPECT_EQ(call("deleteFileByPath", {secret}),
              Statements{intCallback("uexFileMgr.cbDeleteFileByPath", 0, 2, 1)});
    EXPECT_EQ(readFile(secret), "secret");
}

// Devices and FIFOs are refused even inside an allowed folder: a whole-file read of one
// would never end.
TEST_F(ConfinedPathsTest, OnlyRegularFilesAndFolders) {
    setExtraRoots(nlohmann::json::array({"/dev"}));
    ASSERT_EQ(mkfifo((docs + "/fifo").c_str(), 0600), 0);
    for (const std::string& path : {std::string("file:///dev/zero"), docs + "/fifo"}) {
        EXPECT_EQ(call("openFile", {"1", path, "1"}),
                  Statements{intCallback("uexFileMgr.cbOpenFile", 1, 2, 1)})
            << path;
        EXPECT_EQ(call("isFileExistByPath", {path}),
                  Statements{intCallback("uexFileMgr.cbIsFileExistByPath", 0, 2, 0)})
            << path;
    }
    EXPECT_TRUE(pathExists(docs + "/fifo"));

    // A FIFO or a link put in the place of an open file after it was opened is not read
    // (nor followed), and reading does not wait for a writer.
    writeFile(docs + "/a.txt", "text");
    writeFile(docs + "/b.txt", "text");
    ASSERT_EQ(call("openFile", {"1", docs + "/a.txt", "1"}).size(), 1u);
    ASSERT_EQ(call("openFile", {"2", docs + "/b.txt", "1"}).size(), 1u);
    ASSERT_EQ(rename((docs + "/fifo").c_str(), (docs + "/a.txt").c_str()), 0);
    ASSERT_EQ(unlink((docs + "/b.txt").c_str()), 0);
    ASSERT_EQ(symlink(secret.c_str(), (docs + "/b.txt").c_str()), 0);
    for (const char* id : {"1", "2"}) {
        const int opId = std::stoi(id);
        EXPECT_EQ(call("readFile", {id, "-1"}),
                  Statements{testing::textCallback("uexFileMgr.cbReadFile", opId, 0, "(null)")});
        EXPECT_EQ(call("readNext", {id, "100"}),
                  Statements{testing::textCallback("uexFileMgr.cbReadNext", opId, 0, "(null)")});
        call("writeFile", {id, "0", "overwritten"});
    }
    EXPECT_EQ(readFile(secret), "secret");
}

TEST(ConfinedZipTest, SourcesAndTargetsAreConfined) {
    testing::PluginHarness harness{"uexZip"};
    const std::string docs = harness.documents();
    harness.page().setCurrentUrl("file://" + docs + "/index.html");
    testing::TempDir outside;
    writeFile(outside / "secret.txt", "secret");
    writeFile(docs + "/a.txt", "text");
    const auto zipAnswer = [](int value) {
        return Statements{intCallback("uexZip.cbZip", 0, 2, value)};
    };
    const auto unzipAnswer = [](int value) {
        return Statements{intCallback("uexZip.cbUnZip", 0, 2, value)};
    };
    // Packing an outside file into the home, or a home file to an outside archive.
    EXPECT_EQ(harness.call("zip", {"file://" + outside / "secret.txt", docs + "/s.zip"}),
              zipAnswer(1));
    EXPECT_FALSE(pathExists(docs + "/s.zip"));
    EXPECT_EQ(harness.call("zip", {docs + "/a.txt", "file://" + outside.path() + "/a.zip"}),
              zipAnswer(1));
    EXPECT_FALSE(pathExists(outside / "a.zip"));
    // Unpacking into an outside folder.
    ASSERT_EQ(harness.call("zip", {docs + "/a.txt", docs + "/a.zip"}), zipAnswer(0));
    EXPECT_EQ(harness.call("unzip", {docs + "/a.zip", "file://" + outside.path() + "/x"}),
              unzipAnswer(1));
    EXPECT_FALSE(pathExists(outside / "x"));
    EXPECT_EQ(harness.call("unzip", {docs + "/a.zip", docs + "/x"}), unzipAnswer(0));
    EXPECT_EQ(readFile(docs + "/x/a.txt"), "text");

    // A FIFO (or a device in an allowed folder) is refused at once instead of holding
    // the main thread.
    ASSERT_EQ(mkfifo((docs + "/fifo").c_str(), 0600), 0);
    EXPECT_EQ(harness.call("zip", {docs + "/fifo", docs + "/f.zip"}), zipAnswer(1));
    EXPECT_EQ(harness.call("unzip", {docs + "/fifo", docs + "/y"}), unzipAnswer(1));
    Settings settings = AppEnvironment::current().settings();
    settings.set(settings_keys::kFileExtraRoots, nlohmann::json::array({"/dev"}));
    AppEnvironment::current().setSettings(settings);
    EXPECT_EQ(harness.call("zip", {"file:///dev/zero", docs + "/z.zip"}), zipAnswer(1));
    EXPECT_FALSE(pathExists(docs + "/z.zip"));
}

}  // namespace
}  // namespace tessera
