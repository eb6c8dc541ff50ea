/*
 * Packs a fixture source folder into a bundle and checks the result both as files on disk and as
 * the running system reads it: environment, widget manager, then page and script readers. Other
 * tests check that a failed pack leaves what was there before, that the problems of a source are
 * listed together before anything is written, and that generated settings are valid and private to
 * their owner. The fixture gives each test its own folder with a settings file in it. It also
 * keeps a copy of the process-wide AppEnvironment, because loading a bundle changes it.
 */
#include "widget/Packager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "WidgetTestSupport.h"
#include "util/BUtility.h"
#include "widget/BridgeScriptCipher.h"
#include "widget/FileEncrypt.h"
#include "widget/WWidgetMgr.h"
#include "widget/ZipArchive.h"

namespace tessera {
namespace {

using testing::pathExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

const std::string kSource = std::string(TESSERA_FIXTURES_DIR) + "/widgets/app-src";

// Sets up the same starting point for each pack test: the settings file exists, while the bundle
// and its parent folder "out" do not.
class PackagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Refuse is enough because the folder is new. If writing fails here, the framework does
        // not run the test body.
        ASSERT_TRUE(writeSettingsFile(testing::testSettings(), settingsFile, ExistingFile::Refuse));
    }
    // Puts the shared environment back, so a bundle loaded in one test does not reach the next.
    void TearDown() override { AppEnvironment::current() = saved; }

    // Starts from fresh values on each call; tests change single fields of the copy they get.
    PackOptions options(WidgetEncryption encryption) const {
        PackOptions o;
        o.sourceFolder = kSource;
        o.bundleFolder = bundle;
        o.settingsFile = settingsFile;
        o.encryption = encryption;
        return o;
    }

    // Taken while the fixture is built, before a test can change the environment. The order below
    // matters too: settingsFile and bundle are made from dir.
    AppEnvironment saved = AppEnvironment::current();
    TempDir dir;
    std::string settingsFile = dir / "settings.json";
    std::string bundle = dir / "out/Fixture.app";
};

TEST_F(PackagerTest, PackedBundlesAreReadBackByTheRunningSystem) {
    std::vector<std::string> progress;
    PackOptions o = options(WidgetEncryption::ObfuscatedWidgets);
    // Holds references to local variables, so the options must not be used after this test
    // function ends.
    o.progress = [&](int done, int total, const std::string& path) {
        EXPECT_LE(done, total);
        progress.push_back(path);
    };
    auto report = packBundle(o);
    ASSERT_TRUE(report) << report.error();
    // widget/index.html, widget/page2.htm, widget/wgtRes/payConfig.txt, space/index.html.
    EXPECT_EQ(report->encrypted, 4);
    EXPECT_FALSE(progress.empty());

    // The layout.
    EXPECT_EQ(readFile(bundle + "/Info.json"), readFile(kSource + "/Info.json"));
    auto shipped = Settings::fromFile(bundle + "/Settings.json");
    ASSERT_TRUE(shipped);
    // Compares parsed values, so the spacing of the shipped file may differ from the source.
    EXPECT_EQ(shipped->json(), testing::testSettings().json());
    // Images and scripts are copied byte for byte even though encryption is on, and so is the page
    // of the plug-in.
    EXPECT_EQ(readFile(bundle + "/img/start.png"), readFile(kSource + "/img/start.png"));
    EXPECT_EQ(readFile(bundle + "/widget/js/app.js"), readFile(kSource + "/widget/js/app.js"));
    EXPECT_EQ(readFile(bundle + "/widget/wgtRes/icon.png"),
              readFile(kSource + "/widget/wgtRes/icon.png"));
    EXPECT_EQ(readFile(bundle + "/widget/plugin/plug1/index.html"),
              readFile(kSource + "/widget/plugin/plug1/index.html"));
    // Three of the four encrypted files. The fourth is the page of the space widget, which is
    // checked below once the manager has unpacked that widget.
    for (const char* encrypted :
         {"/widget/index.html", "/widget/page2.htm", "/widget/wgtRes/payConfig.txt"}) {
        std::string bytes = readFile(bundle + encrypted);
        EXPECT_TRUE(FileEncrypt::isEncrypted(bytes)) << encrypted;
        EXPECT_NE(bytes, readFile(kSource + encrypted));
    }
    // Working files of the pack must not remain in the finished bundle.
    EXPECT_FALSE(pathExists(bundle + "/.space"));
    EXPECT_FALSE(pathExists(bundle + "/uex/uex.js.tmp"));

    // Run it: the environment of the bundle, the manager, the readers.
    ASSERT_TRUE(AppEnvironment::current().loadBundle(bundle, dir / "home", std::nullopt));
    // The order counts: the bundle is loaded first, then its home folders are made, and after that
    // resource paths and widgets can be looked up.
    ASSERT_TRUE(AppEnvironment::current().createHomeFolders());
    // Reads the script with the passphrase that travelled inside the bundle, which ties the
    // shipped settings to the shipped files.
    EXPECT_EQ(decryptBridgeScriptFile(BUtility::getResPath("uex/uex.js")),
              readFile(kSource + "/uex/uex.js"));
    WWidgetMgr manager;
    manager.loadMainWidget();
    auto main = manager.mainWidget();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->obfuscation, 1);
    // No settings are passed, so the key and table come from the loaded environment.
    EXPECT_EQ(FileEncrypt::decryptWithPath(*main->indexUrl, std::nullopt),
              readFile(kSource + "/widget/index.html"));
    EXPECT_EQ(FileEncrypt::decryptWithPath(BUtility::getResPath("widget/wgtRes/payConfig.txt"),
                                           std::nullopt),
              readFile(kSource + "/widget/wgtRes/payConfig.txt"));
    auto space = manager.spaceWidget();
    ASSERT_TRUE(space);
    EXPECT_EQ(space->appId, "fixture-space");
    // The page is still enciphered after unpacking; it is deciphered when it is read.
    EXPECT_TRUE(FileEncrypt::isEncrypted(readFile(*space->widgetPath + "/index.html")));
    // The tail is added after deciphering, so it appears as plain text behind the page.
    EXPECT_EQ(FileEncrypt::decryptWithPath(*space->indexUrl, std::string("<!--tail-->")),
              readFile(kSource + "/space/index.html") + "<!--tail-->");
    auto plugin = manager.wgtPluginDataByAppId("plug1", *main);
    ASSERT_TRUE(plugin);
    // This page was packed without encryption, and the same reader returns it as it stands.
    EXPECT_EQ(FileEncrypt::decryptWithPath(*plugin->indexUrl, std::nullopt),
              readFile(kSource + "/widget/plugin/plug1/index.html"));
}

TEST_F(PackagerTest, WithoutEncryptionEveryFileIsCopiedAsItIs) {
    auto report = packBundle(options(WidgetEncryption::Off));
    ASSERT_TRUE(report) << report.error();
    EXPECT_EQ(report->encrypted, 0);
    EXPECT_EQ(readFile(bundle + "/widget/index.html"), readFile(kSource + "/widget/index.html"));
    // The space widget is packed as an archive in either mode, so its page has to be unpacked
    // before it can be compared.
    auto unzipped = unzipArchive(bundle + "/space/space.zip", dir / "space", ExistingFiles::Keep);
    ASSERT_TRUE(unzipped);
    EXPECT_EQ(readFile(dir / "space/index.html"), readFile(kSource + "/space/index.html"));
}

TEST_F(PackagerTest, FailuresLeaveEarlierBundlesAndOtherFoldersAlone) {
    ASSERT_TRUE(packBundle(options(WidgetEncryption::Off)));
    // This file is not part of any pack. While it is there the earlier bundle is untouched; when
    // it is gone the folder was replaced.
    writeFile(bundle + "/marker", "earlier bundle");

    // Settings without the bridge passphrase: nothing changes.
    Settings incomplete = testing::testSettings();
    nlohmann::json values = incomplete.json();
    // Removes one value only, so the error text checked below must name exactly this one.
    values.erase("bridgeScript.passphrase");
    writeFile(dir / "incomplete.json", values.dump());
    PackOptions o = options(WidgetEncryption::Off);
    o.settingsFile = dir / "incomplete.json";
    auto failed = packBundle(o);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("bridgeScript.passphrase is missing"), std::string::npos);
    EXPECT_EQ(readFile(bundle + "/marker"), "earlier bundle");

    // A malformed settings file and a source without a main widget.
    writeFile(dir / "broken.json", "{\"fileCipher.key\": ");
    o.settingsFile = dir / "broken.json";
    EXPECT_FALSE(packBundle(o));
    // Starts over, since o still points to the broken settings file.
    o = options(WidgetEncryption::Off);
    o.sourceFolder = dir / "empty-source";
    // Has a valid Info.json but no widget folder, so the missing main widget is what makes the
    // pack fail.
    g_mkdir_with_parents(o.sourceFolder.c_str(), 0755);
    writeFile(o.sourceFolder + "/Info.json", R"({"CFBundleIdentifier":"x"})");
    EXPECT_FALSE(packBundle(o));
    EXPECT_EQ(readFile(bundle + "/marker"), "earlier bundle");

    // A successful pack replaces the earlier bundle whole.
    ASSERT_TRUE(packBundle(options(WidgetEncryption::Off)));
    EXPECT_FALSE(pathExists(bundle + "/marker"));

    // A folder that is not a bundle is never replaced.
    writeFile(dir / "precious/notes.txt", "mine");
    // The folder exists and holds a user's file; the refusal has to come before anything in it is
    // touched.
    o = options(WidgetEncryption::Off);
    o.bundleFolder = dir / "precious";
    auto refused = packBundle(o);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("is not a bundle"), std::string::npos);
    EXPECT_EQ(readFile(dir / "precious/notes.txt"), "mine");

    // No staging folders are left behind.
    GUniquePtr<GDir> out(g_dir_open((dir / "out").c_str(), 0, nullptr));
    std::vector<std::string> names;
    // GLib leaves out "." and "..", and returns null at the end. The exact comparison below
    // therefore fails on any extra entry beside the bundle.
    while (const char* name = g_dir_read_name(out.get())) {
        names.emplace_back(name);
    }
    EXPECT_EQ(names, std::vector<std::string>{"Fixture.app"});
}

// Every problem of a source is reported at once, each with the file it is in, and nothing
// is written: not the bundle, not a staging folder beside it.
TEST_F(PackagerTest, EveryProblemOfTheSourceIsListedAndNothingIsWritten) {
    // Builds a source in which nearly each part has a different fault, next to two plug-ins that
    // are fine.
    const std::string src = dir / "bad-src";
    writeFile(src + "/Info.json", "{\"CFBundleIdentifier\": ");
    writeFile(src + "/uex/uex.js", "var uex = {};");
    // The main widget is not well-formed.
    writeFile(src + "/widget/config.xml", "<widget appId=\"m\"><content src=\"index.html\">");
    writeFile(src + "/widget/index.html", "<html></html>");
    // Plug-in widgets without an appId, without a start page and with a missing one.
    writeFile(src + "/widget/plugin/a/config.xml",
              "<widget><content src=\"index.html\"/></widget>");
    writeFile(src + "/widget/plugin/a/index.html", "<html></html>");
    writeFile(src + "/widget/plugin/b/config.xml", "<widget appId=\"b\"/>");
    writeFile(src + "/widget/plugin/c/config.xml",
              "<widget appId=\"c\"><content src=\"start.html?x=1\"/></widget>");
    // A space widget folder whose appId cannot name a folder.
    writeFile(src + "/space/config.xml", "<widget appId=\"..\"><content src=\"#\"/></widget>");
    writeFile(src + "/space/index.html", "<html></html>");
    // Start pages that are fine: a web address and a query on an existing file.
    writeFile(src + "/widget/plugin/d/config.xml",
              "<widget appId=\"d\"><content src=\"https://example.org/\"/></widget>");
    // Needs both steps to match the file below: dropping "#top" and turning "%20" into a space
    // gives "my page.html".
    writeFile(src + "/widget/plugin/e/config.xml",
              "<widget appId=\"e\"><content src=\"my%20page.html#top\"/></widget>");
    writeFile(src + "/widget/plugin/e/my page.html", "<html></html>");

    PackOptions o = options(WidgetEncryption::Off);
    o.sourceFolder = src;
    // The order is part of the check: the information list, the main widget, its plug-ins a to c,
    // then the space widget. Plug-ins d and e must not appear. The query of plug-in c stays in the
    // message as it was written, although it is not part of a file name.
    const std::vector<std::string> expected = {
        src + "/Info.json: the information list " + src + "/Info.json is not valid JSON",
        src + "/widget/config.xml: not well-formed XML (line 1: no element found)",
        src + "/widget/plugin/a/config.xml: names no appId (<widget appId=\"...\">)",
        src + "/widget/plugin/b/config.xml: names no start page (<content src=\"index.html\"/>)",
        src +
            "/widget/plugin/c/config.xml: names the start page \"start.html?x=1\", which is "
            "not in " +
            src + "/widget/plugin/c",
        src + "/space/config.xml: the appId \"..\" cannot name a folder",
    };
    EXPECT_EQ(packProblems(o), expected);

    // Packing reports the same list. Looking for the last entry shows that it did not stop at the
    // first problem.
    auto failed = packBundle(o);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().find(expected.back()) != std::string::npos, true) << failed.error();
    // "out" would hold the bundle and any staging folder beside it, so its absence covers both.
    EXPECT_FALSE(pathExists(dir / "out")) << "nothing written";

    // The fixture source has none of these problems.
    EXPECT_TRUE(packProblems(options(WidgetEncryption::ObfuscatedWidgets)).empty());
}

TEST(KeyGeneration, FreshValidSettingsWrittenPrivately) {
    // Two sets are made so that fixed values would show up: key, passphrase and table must all
    // differ between them.
    auto first = generateSettings();
    auto second = generateSettings();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->problems().empty());
    EXPECT_TRUE(first->fileCipherTable());  // a permutation
    EXPECT_NE(*first->fileCipherKey(), *second->fileCipherKey());
    EXPECT_NE(*first->bridgeScriptPassphrase(), *second->bridgeScriptPassphrase());
    EXPECT_NE(Settings::tableToHex(*first->fileCipherTable()),
              Settings::tableToHex(*second->fileCipherTable()));
    // The bridge key uses the first 32 characters, and a shorter passphrase would be filled up
    // with zero bytes.
    EXPECT_GE(first->bridgeScriptPassphrase()->size(), 32u);
    EXPECT_TRUE(first->digestTexts());

    TempDir dir;
    std::string path = dir / "keys.json";
    ASSERT_TRUE(writeSettingsFile(*first, path, ExistingFile::Refuse));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask leaves the permission bits alone; 0600 lets the owner read and write and shuts out
    // everyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A refused write must also leave the old content, so the file is read again and compared with
    // the first settings. Only Replace puts the second ones in.
    EXPECT_FALSE(writeSettingsFile(*second, path, ExistingFile::Refuse));
    EXPECT_EQ(Settings::fromFile(path)->json(), first->json());
    EXPECT_TRUE(writeSettingsFile(*second, path, ExistingFile::Replace));
    EXPECT_EQ(Settings::fromFile(path)->json(), second->json());
}

}  // namespace
}  // namespace tessera
