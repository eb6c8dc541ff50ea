/*
 * Checks how settings are read from JSON, validated and merged, and how an application bundle is
 * loaded with its information file, its own settings and an optional override file. A recurring
 * rule is that messages may name a faulty key or file but must not quote its value, so a marker
 * text is planted in bad input and searched for in the output. The bundle tests write small
 * bundles to a temporary folder and load them into local environments.
 */
#include "util/Settings.h"

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "util/AppEnvironment.h"

namespace tessera {
namespace {

using testing::ConsoleCapture;
using testing::TempDir;
using testing::writeFile;

constexpr const char* kSecret = "S3CR3T-VALUE-never-shown";

TEST(Settings, MalformedFilesAreRefusedWithoutQuotingThem) {
    // The closing quote and brace are left out, so the parser stops right after the marker, where
    // an error message that quotes its input would show it.
    std::string text = std::string(R"({"fileCipher.key": ")") + kSecret;
    auto parsed = Settings::fromJsonText(text, "x.json");
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().find("x.json is not valid JSON"), std::string::npos);
    EXPECT_EQ(parsed.error().find(kSecret), std::string::npos);
    // Valid JSON, but a list and not an object of keys.
    EXPECT_FALSE(Settings::fromJsonText("[1,2]", "x.json"));
    EXPECT_FALSE(Settings::fromFile("/no/such/settings.json"));
}

TEST(Settings, FaultySecretsAreNamedButNeverShown) {
    struct Case {
        const char* key;
        nlohmann::json value;
        const char* problem;
    };
    // Some rows pass one check to reach the next: "zz" with 510 zeros has the right length but
    // wrong digits, and 512 times "a" is valid hex that repeats one byte 256 times, so it cannot
    // be a permutation. The marker has 24 characters, not the 22 a digest text needs. The short
    // texts after it are wrong as well, yet one problem is reported, with texts counted from 1.
    const Case cases[] = {
        {"fileCipher.key", "", "fileCipher.key must be a non-empty text"},
        {"fileCipher.key", 5, "fileCipher.key must be a non-empty text"},
        {"fileCipher.initialTable", kSecret, "must hold exactly 512 hexadecimal digits"},
        {"fileCipher.initialTable", "zz" + std::string(510, '0'), "only hexadecimal digits"},
        {"fileCipher.initialTable", std::string(512, 'a'), "not a permutation"},
        {"bridgeScript.passphrase", nullptr, "bridgeScript.passphrase must be a non-empty text"},
        {"platformServer.digestTexts", nlohmann::json::array({kSecret, "b", "c", "d"}),
         "text 1 of the setting platformServer.digestTexts must have 22 characters"},
        {"platformServer.digestTexts", "abc", "must be a list of four texts"},
        {"camera.source", 3, "camera.source must be a text"},
        {"audio.source", 3, "audio.source must be a text"},
        {"audio.sink", false, "audio.sink must be a text"},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.set(c.key, c.value);
        auto problems = settings.problems();
        // Exactly one problem also shows that the keys left unset are not reported here. A missing
        // key becomes an error when its value is asked for, as in the last check.
        ASSERT_EQ(problems.size(), 1u) << c.key;
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        EXPECT_EQ(problems[0].find(kSecret), std::string::npos) << problems[0];
    }
    EXPECT_TRUE(testing::testSettings().problems().empty());
    EXPECT_EQ(Settings().fileCipherKey().error(), "the setting fileCipher.key is missing");
}

TEST(Settings, OverridesKeyByKeyAndKeepsDefaults) {
    auto bundled = Settings::fromJsonText(
        R"({"im.domain":"a.example","camera.source":"videotestsrc","fileCipher.key":"k1"})", "b");
    auto local = Settings::fromJsonText(R"({"fileCipher.key":"k2","gpsd.address":"h:1"})", "o");
    ASSERT_TRUE(bundled && local);
    Settings merged = *bundled;
    // The override wins where both have a key, so fileCipher.key becomes k2. Keys found on one
    // side alone are kept, such as im.domain from the bundle and gpsd.address from the override.
    merged.overrideWith(*local);
    EXPECT_EQ(*merged.fileCipherKey(), "k2");
    EXPECT_EQ(merged.imDomain(), "a.example");
    EXPECT_EQ(merged.gpsdAddress(), "h:1");
    EXPECT_EQ(merged.cameraSource(), "videotestsrc");
    EXPECT_EQ(Settings().cameraSource(), "");
    EXPECT_EQ(Settings().audioSink(), "");
    EXPECT_EQ(Settings().iioRoot(), "/sys/bus/iio/devices");
    EXPECT_EQ(Settings().platformServerAddress(), std::nullopt);

    CipherTable table = *testing::testSettings().fileCipherTable();
    EXPECT_EQ(*Settings::tableFromHex(Settings::tableToHex(table)), table);
}

class LoadBundleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeFile(bundle + "/Info.json",
                  R"({"CFBundleIdentifier":"org.example.app","tessera_version":"3.1",)"
                  R"("CFBundleURLTypes":[{"CFBundleURLSchemes":["exa","exb"]}]})");
        writeFile(bundle + "/Settings.json", R"({"im.domain":"bundled","fileCipher.key":"k1"})");
    }
    // The current environment is shared by the whole process, so it is put back for the tests that
    // follow.
    void TearDown() override { AppEnvironment::current() = saved; }

    AppEnvironment saved = AppEnvironment::current();
    TempDir dir;
    // Built from dir, which therefore has to be declared before it.
    std::string bundle = dir / "App.app";
};

TEST_F(LoadBundleTest, ReadsTheBundleAndTheOverrideFile) {
    writeFile(dir / "local.json", R"({"fileCipher.key":"k2"})");
    AppEnvironment environment;
    // The trailing slash is passed on purpose: the stored bundle path comes out without it.
    ASSERT_TRUE(environment.loadBundle(bundle + "/", dir / "home", dir / "local.json"));
    EXPECT_EQ(environment.bundlePath(), bundle);
    EXPECT_EQ(environment.homePath(), dir / "home");
    EXPECT_EQ(environment.documentsPath(), dir / "home/Documents");
    EXPECT_EQ(environment.infoList().tesseraVersion(), "3.1");
    EXPECT_EQ(environment.infoList().urlSchemes(), (std::vector<std::string>{"exa", "exb"}));
    EXPECT_EQ(*environment.settings().fileCipherKey(), "k2");
    EXPECT_EQ(environment.settings().imDomain(), "bundled");

    AppEnvironment byDefault;
    ASSERT_TRUE(byDefault.loadBundle(bundle, std::nullopt, std::nullopt));
    // With no home folder given, it is formed from the user's data folder and the bundle
    // identifier.
    EXPECT_EQ(byDefault.homePath(),
              std::string(g_get_user_data_dir()) + "/tessera/org.example.app");
}

TEST_F(LoadBundleTest, BadInputGivesClearErrorsOrConsoleLines) {
    AppEnvironment environment;
    writeFile(dir / "broken.json", std::string("{\"fileCipher.key\": \"") + kSecret);
    // A broken or missing override file makes the whole load fail, unlike the damaged bundle
    // settings further down.
    auto broken = environment.loadBundle(bundle, dir / "home", dir / "broken.json");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().find(kSecret), std::string::npos);
    EXPECT_FALSE(environment.loadBundle(bundle, dir / "home", dir / "missing.json"));
    EXPECT_FALSE(environment.loadBundle(dir / "nowhere.app", dir / "home", std::nullopt));

    // A damaged bundle Settings.json or a faulty key: console lines, the rest loads.
    writeFile(bundle + "/Settings.json", std::string("{oops ") + kSecret);
    writeFile(dir / "faulty.json", R"({"fileCipher.initialTable":"00"})");
    ConsoleCapture console;
    // The load succeeds although both settings files are bad, and each leaves a console line.
    ASSERT_TRUE(environment.loadBundle(bundle, dir / "home", dir / "faulty.json"));
    EXPECT_TRUE(console.contains("Settings.json is not valid JSON"));
    EXPECT_TRUE(console.contains("fileCipher.initialTable must hold exactly 512"));
    for (const std::string& line : console.lines()) {
        EXPECT_EQ(line.find(kSecret), std::string::npos);
    }

    // Identifiers that cannot name one folder.
    for (const char* identifier : {"", ".", "..", "a/b", "../x"}) {
        // The identifier becomes a folder name, so an empty one, a dot name or one with a slash is
        // refused; it could lead to another folder.
        EXPECT_FALSE(AppEnvironment::defaultHomePath(identifier)) << identifier;
    }
    writeFile(bundle + "/Info.json", R"({"CFBundleIdentifier":"../../escape"})");
    // With no home folder given the identifier is needed for the path, so a bad one stops the
    // load.
    EXPECT_FALSE(environment.loadBundle(bundle, std::nullopt, std::nullopt));
    writeFile(bundle + "/Info.json", "not json");
    // Here the home folder is given, but an unreadable Info.json still makes the load fail.
    EXPECT_FALSE(environment.loadBundle(bundle, dir / "home", std::nullopt));
}

}  // namespace
}  // namespace tessera
