/*
 * Exercises the widget manager on a temporary bundle and documents folder, from first launch to
 * look-up, listing and removal of widgets. The fixture writes a main widget and a zipped space
 * widget into the bundle; loadMainWidget() then creates the working folders, unpacks the archive
 * and stores the records. A fresh WWidgetMgr on the same folders stands for a later launch, since
 * files and database are what the managers share. Several tests open the same database through
 * WidgetSQL to prepare or check rows behind the manager's back.
 */
#include "widget/WWidgetMgr.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "WidgetTestSupport.h"
#include "util/BUtility.h"
#include "widget/ZipArchive.h"

namespace tessera {
namespace {

using testing::ConsoleCapture;
using testing::EnvironmentScope;
using testing::pathExists;
using testing::readFile;
using testing::writeFile;

// Builds a small config.xml. The values go in unescaped, so callers must pass text that is valid
// XML there; a single quote is fine inside the double-quoted attributes. The extra markup becomes
// the last child of the root.
std::string config(const std::string& appId, const std::string& version, const std::string& name,
                   const std::string& extra = "") {
    return "<widget appId=\"" + appId + "\" version=\"" + version +
           "\" channelCode=\"c\">\n\t<name>" + name +
           "</name>\n\t<content src=\"index.html\"/>\n\t<icon src=\"icon.png\"/>" + extra +
           "</widget>";
}

class WWidgetMgrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeFile(scope.bundle() + "/widget/config.xml",
                  config("main1", "1.0", "Main", "<showMySpace>true</showMySpace>"));
        writeFile(scope.bundle() + "/widget/index.html", "<html>main</html>");
        // The space widget is assembled in its own folder and only its archive goes into the
        // bundle, so its files can reach the documents folder by unpacking alone. The css
        // subfolder makes the unpacking create a directory too.
        writeFile(spaceSource.path() + "/config.xml", config("space1", "1.0", "Space"));
        writeFile(spaceSource.path() + "/index.html", "space page");
        writeFile(spaceSource.path() + "/css/a.css", "body{}");
        g_mkdir_with_parents((scope.bundle() + "/space").c_str(), 0755);
        ASSERT_TRUE(zipFolder(spaceSource.path(), scope.bundle() + "/space/space.zip"));
    }

    std::string docs(const std::string& relative) const {
        return scope.documents() + "/" + relative;
    }
    // The path contains the main widget's appId, so it has to change together with the "main1"
    // given to config() in SetUp.
    std::string mySpace() const { return docs("apps/main1/myspace"); }

    EnvironmentScope scope;
    testing::TempDir spaceSource;
};

TEST_F(WWidgetMgrTest, FirstLaunchPreparesTheMainAndSpaceWidgetsAndFolders) {
    WWidgetMgr manager;
    manager.loadMainWidget();

    auto main = manager.mainWidget();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->appId, "main1");
    EXPECT_EQ(main->wgtType, F_WWIDGET_MAINWIDGET);
    EXPECT_EQ(main->widgetPath, scope.bundle() + "/widget");
    EXPECT_EQ(main->indexUrl, "file://" + scope.bundle() + "/widget/index.html");
    EXPECT_EQ(main->iconPath, "file://" + scope.bundle() + "/widget/icon.png");

    for (const char* folder :
         {"apps/main1/video", "apps/main1/audio", "apps/main1/photo", "apps/main1/myspace",
          "widgets", "tessera/widgetapp/1", "tessera/widgetapp/20"}) {
        EXPECT_EQ(BUtility::fileisDirectoy(docs(folder)), 1) << folder;
    }
    // The numbered folders end at 20.
    EXPECT_FALSE(pathExists(docs("tessera/widgetapp/21")));

    EXPECT_EQ(readFile(mySpace() + "/css/a.css"), "body{}");
    auto space = manager.spaceWidget();
    ASSERT_TRUE(space);
    EXPECT_EQ(space->appId, "space1");
    EXPECT_EQ(space->wgtType, F_WWIDGET_SPACEWIDGET);
    EXPECT_EQ(space->widgetPath, mySpace());
    EXPECT_EQ(space->indexUrl, "file://" + mySpace() + "/index.html");
    // For the space widget the working folder and widgetPath are the same. For the main widget
    // they differ: its pages stay in the bundle, while its working folder is apps/main1 under
    // documents.
    EXPECT_EQ(manager.curWidgetPath(*space), mySpace());
    EXPECT_EQ(manager.curWidgetPath(*main), docs("apps/main1"));

    // Both records are stored in their relative form.
    WidgetSQL sql(scope.documents(), scope.bundle());
    sql.Open_database(kWidgetDatabaseName);
    auto stored = sql.selectWgtByType(F_WWIDGET_SPACEWIDGET);
    ASSERT_TRUE(stored);
    // Reading completes the stored relative path again, so the comparison is with the full folder.
    EXPECT_EQ(stored->front()->widgetPath, mySpace());
}

TEST_F(WWidgetMgrTest, LaterLaunchesReuseTheStoredRecordWhileTheVersionIsUnchanged) {
    {
        WWidgetMgr first;
        first.loadMainWidget();
    }
    {
        WidgetSQL sql(scope.documents(), scope.bundle());
        sql.Open_database(kWidgetDatabaseName);
        // These ids appear nowhere in config.xml, so finding W1 later proves that a record came
        // from the database.
        ASSERT_TRUE(
            sql.setRegistration("main1", std::string("W1"), std::string("T1"), std::string("M1")));
    }
    // Same version, other content: only the version is probed, the record is the stored one.
    writeFile(scope.bundle() + "/widget/config.xml", config("main1", "1.0", "Renamed"));
    WWidgetMgr second;
    second.loadMainWidget();
    ASSERT_TRUE(second.mainWidget());
    // The file now says "Renamed", but its version is still 1.0, so the stored name wins.
    EXPECT_EQ(second.mainWidget()->widgetName, "Main");
    EXPECT_EQ(second.mainWidget()->widgetId, "W1");
    EXPECT_GT(second.mainWidget()->wId, 0);

    // A new version is read from config.xml; the row keeps its registration ids.
    writeFile(scope.bundle() + "/widget/config.xml", config("main1", "2.0", "Renamed"));
    WWidgetMgr third;
    third.loadMainWidget();
    ASSERT_TRUE(third.mainWidget());
    EXPECT_EQ(third.mainWidget()->widgetName, "Renamed");
    WWidgetMgr fourth;
    // Reads through initMainWidget() alone to show that the third manager wrote the new name and
    // version to the database and did not just hold them in memory. The ids W1 and M1 can come
    // only from the row, which was therefore updated and not replaced by a bare new one.
    fourth.initMainWidget();
    EXPECT_EQ(fourth.mainWidget()->widgetName, "Renamed");
    EXPECT_EQ(fourth.mainWidget()->ver, "2.0");
    EXPECT_EQ(fourth.mainWidget()->widgetId, "W1");
    EXPECT_EQ(fourth.mainWidget()->md5Code, "M1");
}

TEST_F(WWidgetMgrTest, TheSpaceArchiveNeverOverwritesFiles) {
    {
        WWidgetMgr first;
        first.loadMainWidget();
    }
    // While config.xml is there, nothing is unpacked: a deleted file stays deleted.
    g_unlink((mySpace() + "/css/a.css").c_str());
    {
        // The config.xml in the space folder acts as the sign that unpacking has been done; other
        // missing files do not trigger it.
        WWidgetMgr second;
        second.loadMainWidget();
    }
    EXPECT_FALSE(pathExists(mySpace() + "/css/a.css"));

    // Without config.xml the archive unpacks again, but files that exist are kept.
    g_unlink((mySpace() + "/config.xml").c_str());
    writeFile(mySpace() + "/index.html", "changed by the user");
    WWidgetMgr third;
    third.loadMainWidget();
    EXPECT_TRUE(pathExists(mySpace() + "/config.xml"));
    EXPECT_EQ(readFile(mySpace() + "/css/a.css"), "body{}");
    EXPECT_EQ(readFile(mySpace() + "/index.html"), "changed by the user");
}

// A link in the space widget's folder that leads out of it (left by a page, or by an
// earlier version) is never followed: the archive's files land only inside the folder.
TEST_F(WWidgetMgrTest, TheSpaceArchiveNeverWritesThroughALinkOutOfItsFolder) {
    testing::TempDir outside;
    // The folder and the link are made before the first launch, so the unpacking meets the link
    // already in place. Followed blindly, the entry css/a.css would land in outside/a.css.
    g_mkdir_with_parents(mySpace().c_str(), 0755);
    ASSERT_EQ(symlink(outside.path().c_str(), (mySpace() + "/css").c_str()), 0);
    WWidgetMgr manager;
    manager.loadMainWidget();
    EXPECT_FALSE(pathExists(outside / "a.css"));
    // Only the entry behind the link is left out. The other files still arrive, and they are
    // enough for a space widget record.
    EXPECT_TRUE(pathExists(mySpace() + "/config.xml"));
    EXPECT_EQ(readFile(mySpace() + "/index.html"), "space page");
    EXPECT_TRUE(manager.spaceWidget());
}

TEST_F(WWidgetMgrTest, MissingOrDamagedInputsLeaveRecordsUnsetWithoutLosingStoredData) {
    // A damaged space archive: no space widget, the main widget is still there.
    writeFile(scope.bundle() + "/space/space.zip", "PK\x03\x04 this is not an archive");
    ConsoleCapture console;
    {
        WWidgetMgr manager;
        manager.loadMainWidget();
        EXPECT_TRUE(manager.mainWidget());
        EXPECT_FALSE(manager.spaceWidget());
    }
    EXPECT_TRUE(console.contains("cannot open the archive"));

    // A corrupt database: the main widget is read from config.xml, the file is untouched.
    std::string db = docs("tesseraDB");
    // Replaces the database the previous manager left. The content lacks the SQLite header, so no
    // stored record can be read from it.
    writeFile(db, std::string(2048, '\x01'));
    {
        WWidgetMgr manager;
        manager.loadMainWidget();
        ASSERT_TRUE(manager.mainWidget());
        EXPECT_EQ(manager.mainWidget()->widgetName, "Main");
    }
    // The bytes must match exactly: a database that cannot be read is neither recreated nor
    // overwritten.
    EXPECT_EQ(readFile(db), std::string(2048, '\x01'));

    // No config.xml in the bundle: no main widget.
    g_unlink((scope.bundle() + "/widget/config.xml").c_str());
    // With the database file removed as well, neither source can supply a main widget record.
    g_unlink(db.c_str());
    WWidgetMgr manager;
    manager.loadMainWidget();
    EXPECT_FALSE(manager.mainWidget());
    EXPECT_FALSE(manager.spaceWidget());
}

TEST_F(WWidgetMgrTest, InstalledWidgetsAreFoundStoredAndRemoved) {
    WWidgetMgr manager;
    manager.loadMainWidget();
    EXPECT_FALSE(manager.wgtDataByAppId("nobody"));

    writeFile(docs("widgets/a1/config.xml"), config("a1", "1", "A one"));
    // The look-up reads widgets/a1/config.xml and also stores the record, which is why it can
    // still be answered further down when the folder is gone.
    auto a1 = manager.wgtDataByAppId("a1");
    ASSERT_TRUE(a1);
    EXPECT_EQ(a1->wgtType, F_WWIDGET_INSTALLED);
    EXPECT_EQ(a1->widgetPath, docs("widgets/a1"));
    EXPECT_EQ(a1->indexUrl, "file://" + docs("widgets/a1/index.html"));
    EXPECT_EQ(manager.curWidgetPath(*a1), docs("widgets/a1"));

    // The files change while the application runs: the next look-up sees them.
    writeFile(docs("widgets/a1/config.xml"), config("a1", "2", "A two"));
    EXPECT_EQ(manager.wgtDataByAppId("a1")->widgetName, "A two");

    // A stored row without its folder still gives the stored record.
    ASSERT_TRUE(removeTree(docs("widgets/a1")));
    auto stored = manager.wgtDataByAppId("a1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->widgetName, "A two");

    // The folder is put back so that the removal has something to delete and returns 0. The second
    // removal finds nothing and returns 1.
    writeFile(docs("widgets/a1/config.xml"), config("a1", "2", "A two"));
    EXPECT_EQ(manager.removeWgtByAppId("a1"), 0);
    EXPECT_FALSE(pathExists(docs("widgets/a1")));
    EXPECT_FALSE(manager.wgtDataByAppId("a1"));
    EXPECT_EQ(manager.removeWgtByAppId("a1"), 1);
}

TEST_F(WWidgetMgrTest, AppIdsThatWouldLeaveTheirFolderAreRefused) {
    WWidgetMgr manager;
    manager.loadMainWidget();
    writeFile(docs("precious.txt"), "keep");
    // This resolves to config.xml directly in the documents folder. An appId of ".." joined to
    // widgets/ would find a valid widget there, so an empty answer shows that the id itself was
    // refused and not that a file was missing.
    writeFile(docs("widgets/../config.xml"), config("evil", "1", "Evil"));
    // Joined to widgets/, the ids "." and "../widgets" would name the widgets folder itself, ".."
    // and "a/../.." the documents folder, and "../../.." a folder above it.
    for (const char* appId : {"..", ".", "", "../widgets", "a/../..", "../../.."}) {
        EXPECT_FALSE(manager.wgtDataByAppId(appId)) << appId;
        EXPECT_FALSE(manager.wgtPluginDataByAppId(appId, *manager.mainWidget())) << appId;
        // Refused ids return the same 1 as a widget that is not there, and must not delete
        // anything: with ".." a removal would take precious.txt and the whole documents folder.
        EXPECT_EQ(manager.removeWgtByAppId(appId), 1) << appId;
    }
    EXPECT_EQ(readFile(docs("precious.txt")), "keep");
    EXPECT_TRUE(pathExists(docs("widgets")));
    EXPECT_TRUE(pathExists(scope.documents()));
}

TEST_F(WWidgetMgrTest, RemovingTheSpaceWidget) {
    WWidgetMgr manager;
    manager.loadMainWidget();
    ASSERT_TRUE(manager.spaceWidget());
    // This id stands for the space widget's folder. Removing it deletes the files but leaves the
    // record loaded in the manager.
    EXPECT_EQ(manager.removeWgtByAppId("9999999"), 0);
    EXPECT_FALSE(pathExists(mySpace()));
    EXPECT_TRUE(manager.spaceWidget());                // its appId is not 9999999
    EXPECT_EQ(manager.removeWgtByAppId("space1"), 1);  // its folder is not under widgets/
    // The call above returned 1 and yet dropped the record, so the result tells whether a folder
    // was deleted, not whether a record was.
    EXPECT_FALSE(manager.spaceWidget());
    // The folder went with the first call, so there is nothing left to delete.
    EXPECT_EQ(manager.removeWgtByAppId("9999999"), 1);
}

TEST_F(WWidgetMgrTest, TheLocalWidgetList) {
    WWidgetMgr manager;
    // Before loading there is no list, and even index 0 gives nothing.
    EXPECT_FALSE(manager.wgtDataByID(0));
    manager.loadMainWidget();
    // The numbered folders made at launch hold no config.xml, so they do not count.
    EXPECT_EQ(manager.widgetNumber(), 0);

    writeFile(docs("tessera/widgetapp/game/config.xml"), config("g1", "1", "Game"));
    // Has a valid config.xml, so only the leading dot of its folder keeps it out of the list.
    writeFile(docs("tessera/widgetapp/.hidden/config.xml"), config("h1", "1", "Hidden"));
    // The quote in both the folder name and the appId would end an SQL string literal if it were
    // pasted into a statement.
    writeFile(docs("tessera/widgetapp/it's/config.xml"), config("q'1", "1", "Quote"));
    EXPECT_EQ(manager.widgetNumber(), 2);
    EXPECT_EQ(manager.widgetNumber(), 2);  // rebuilt, not added twice
    // Valid indexes run from 0 to the count minus one, so with two widgets -1 and 2 are the
    // nearest ones outside.
    EXPECT_FALSE(manager.wgtDataByID(-1));
    EXPECT_FALSE(manager.wgtDataByID(2));
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) {
        auto w = manager.wgtDataByID(i);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->wgtType, F_WWIDGET_LOCALLIST);
        names.push_back(*w->widgetName);
    }
    // Sorted because the test relies on no particular order of the list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Game", "Quote"}));

    removeTree(docs("tessera/widgetapp/game"));
    // Counting rebuilds the list from the folders, and the remaining widget is then at index 0. An
    // index is a position in the latest list, not a lasting id.
    EXPECT_EQ(manager.widgetNumber(), 1);
    EXPECT_EQ(manager.wgtDataByID(0)->widgetPath, docs("tessera/widgetapp/it's"));
}

TEST_F(WWidgetMgrTest, PluginWidgetsShowTheirPagesAndUseTheirHostsFolder) {
    // Plug-ins live in a plugin folder below the widget that hosts them, here the main widget in
    // the bundle.
    writeFile(scope.bundle() + "/widget/plugin/p1/config.xml", config("p1", "1", "Plug"));
    WWidgetMgr manager;
    manager.loadMainWidget();
    EXPECT_FALSE(manager.wgtPluginDataByAppId("p2", *manager.mainWidget()));
    auto plugin = manager.wgtPluginDataByAppId("p1", *manager.mainWidget());
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->wgtType, F_WWIDGET_PLUGINWIDGET);
    EXPECT_EQ(plugin->indexUrl, "file://" + scope.bundle() + "/widget/plugin/p1/index.html");
    EXPECT_EQ(plugin->iconPath, "file://" + scope.bundle() + "/widget/plugin/p1/icon.png");
    // The pages come from the plug-in's own folder, but widgetPath is the host's working folder,
    // the one curWidgetPath() gives for the main widget.
    EXPECT_EQ(plugin->widgetPath, docs("apps/main1"));

    // Plug-in widgets are never stored.
    WidgetSQL sql(scope.documents(), scope.bundle());
    sql.Open_database(kWidgetDatabaseName);
    EXPECT_FALSE(sql.selectWgtByAppId("p1"));

    // A plug-in of an installed widget uses the installed widget's folder.
    writeFile(docs("widgets/a1/config.xml"), config("a1", "1", "A"));
    writeFile(docs("widgets/a1/plugin/p3/config.xml"), config("p3", "1", "P3"));
    auto a1 = manager.wgtDataByAppId("a1");
    // The host record decides where to look: the same call with a1 searches widgets/a1/plugin
    // instead of the bundle.
    auto p3 = manager.wgtPluginDataByAppId("p3", *a1);
    ASSERT_TRUE(p3);
    EXPECT_EQ(p3->widgetPath, docs("widgets/a1"));
    EXPECT_EQ(p3->indexUrl, "file://" + docs("widgets/a1/plugin/p3/index.html"));
}

TEST_F(WWidgetMgrTest, InstallationIdAndRegistrationPoints) {
    WWidgetMgr manager;
    EXPECT_FALSE(manager.isHaveTesseraId());
    {
        WidgetSQL sql(scope.documents(), scope.bundle());
        sql.Open_database(kWidgetDatabaseName);
        ASSERT_TRUE(sql.storeTesseraId("T42"));
    }
    // The id was stored through another connection after the manager had answered that there was
    // none, so the earlier answer must not be remembered.
    EXPECT_EQ(manager.tesseraID(), "T42");
    manager.loadMainWidget();
    // Loading copies the installation id into the main widget's record.
    EXPECT_EQ(manager.mainWidget()->tesseraId, "T42");

    // Without a platform server client nothing pretends to have registered.
    ConsoleCapture console;
    manager.tesseraRegist();
    manager.wgtRegist(*manager.mainWidget());
    manager.wgtReport(std::string("W1"));
    // Each of the three calls writes exactly one line.
    EXPECT_EQ(console.lines().size(), 3u);
    EXPECT_TRUE(console.contains("no platform server client is installed"));
}

TEST(WWidgetMgrDigest, UpperCaseMd5OverTheFieldsAndTheDigestTexts) {
    EnvironmentScope scope;
    // The settings supply the texts that go into the digest, so they are in place before the
    // manager is created.
    AppEnvironment::current().setSettings(testing::testSettings());
    WWidgetMgr manager;
    // The five arguments alternate with four filler texts of 22, 21, 22 and 22 characters. These
    // must match testSettings() exactly, since one character more or less gives a different
    // digest.
    std::string input = "imei" + std::string(22, 'a') + "T1" + std::string(21, 'b') + "app" +
                        std::string(22, 'c') + "1.0" + std::string(22, 'd') + "ch";
    GUniqueString expected(g_compute_checksum_for_string(G_CHECKSUM_MD5, input.c_str(), -1));
    std::string upper(expected.get());
    // GLib returns the checksum in lower case, while md5Str() gives upper case.
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_EQ(manager.md5Str("imei", "T1", "app", "1.0", "ch"), upper);

    AppEnvironment::current().setSettings(Settings());
    WWidgetMgr unconfigured;
    // With default settings there is no digest at all, rather than one computed over the arguments
    // alone.
    EXPECT_EQ(unconfigured.md5Str("imei", "T1", "app", "1.0", "ch"), std::nullopt);
}

}  // namespace
}  // namespace tessera
