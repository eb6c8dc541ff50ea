/*
 * Checks the BUtility helpers that read colours, clean text, describe the device, locate folders
 * and append to the log. The answers about screen, identifier and folders come from the current
 * AppEnvironment, so tests that replace a device profile or info list open an EnvironmentScope
 * first and then change the environment between calls. The helpers have to pick up each change on
 * the next call, without being told. The colour, text and orientation checks need no such setup.
 */
#include "util/BUtility.h"

#include <gtest/gtest.h>

#include <regex>

#include "../widget/WidgetTestSupport.h"

namespace tessera {
namespace {

using testing::EnvironmentScope;
using testing::readFile;

TEST(BUtilityColor, ReadsHexTextsAndFallsBackToBlack) {
    struct Case {
        const char* text;
        Color expected;
    };
    const Color black{0, 0, 0, 1};
    // Blanks around the text and one prefix (# or 0x in either case) are dropped before the digits
    // are counted, and exactly six must remain. Each pair of digits is then one channel: in ff8000
    // the middle pair 80 is 128, giving 128/255.
    const Case cases[] = {
        {"  #ff8000 \n", {1.0, 128 / 255.0, 0.0, 1}},
        {"0x00ff00", {0, 1, 0, 1}},
        {"0X0000FF", {0, 0, 1, 1}},
        {"ff0000", {1, 0, 0, 1}},
        {"#FFF", black},                    // too short
        {"zzzzzz", black},                  // digits that cannot be read count as 0
        {"#1z0000", {1 / 255.0, 0, 0, 1}},  // reading stops at the first bad digit
        {"#ff00001", black},                // seven digits
        {"", black},
    };
    for (const Case& c : cases) {
        Color color = BUtility::colorWithHexString(c.text);
        EXPECT_DOUBLE_EQ(color.red, c.expected.red) << c.text;
        EXPECT_DOUBLE_EQ(color.green, c.expected.green) << c.text;
        EXPECT_DOUBLE_EQ(color.blue, c.expected.blue) << c.text;
        // Alpha is 1 for refused texts too, so the fallback is an opaque black and not a
        // transparent one.
        EXPECT_DOUBLE_EQ(color.alpha, 1) << c.text;
    }
}

TEST(BUtilityText, TransferredStringDropsLineBreaksAndNulsAndRefusesBadUtf8) {
    EXPECT_EQ(BUtility::getTransferredString("a'b\nc"), "a'bc");
    // The length 6 is passed because a plain literal would end at the embedded NUL. The bytes are
    // x, CR, LF, y, NUL, z, and three of them are dropped.
    EXPECT_EQ(BUtility::getTransferredString(std::string("x\r\ny\0z", 6)), "xyz");
    EXPECT_EQ(BUtility::getTransferredString("\xE4\xB8\xAD\xE6\x96\x87"),
              "\xE4\xB8\xAD\xE6\x96\x87");
    // FF and FE never occur in UTF-8, so the whole text is refused; the readable "ok" after them
    // is not rescued. Empty text, in contrast, is a success with an empty result.
    EXPECT_EQ(BUtility::getTransferredString("\xFF\xFEok"), std::nullopt);
    EXPECT_EQ(BUtility::getTransferredString(""), "");
}

TEST(BUtilityDevice, OrientationsAndFacts) {
    for (int orientation : {1, 2, 3, 4}) {
        EXPECT_TRUE(BUtility::isValidateOrientation(orientation)) << orientation;
    }
    // 0 and 5 are the nearest values outside the accepted range 1 to 4.
    for (int orientation : {0, 5, -1, 8}) {
        EXPECT_FALSE(BUtility::isValidateOrientation(orientation)) << orientation;
    }
    EXPECT_FALSE(BUtility::isSimulator());
    EXPECT_FALSE(BUtility::getDeviceVer().empty());
    EXPECT_EQ(BUtility::platform(), BUtility::getDeviceVer());
    double used = BUtility::usedMemory();
    EXPECT_GT(used, 0);
    EXPECT_LT(used, 2147483647);
    EXPECT_GT(BUtility::availableMemory(), 0);
}

TEST(BUtilityDevice, ScreenFollowsTheDeviceProfile) {
    // Declared first so that it outlives every change made through AppEnvironment::current() in
    // this test.
    EnvironmentScope scope;
    AppEnvironment::current().setDevice({320, 480});
    EXPECT_EQ(BUtility::getScreenWAndH(), "320*480");
    EXPECT_EQ(BUtility::getScreenWidth(), 320);
    EXPECT_EQ(BUtility::getScreenHeight(), 480);
    EXPECT_FALSE(BUtility::isIpad());
    AppEnvironment::current().setDevice({768, 1024});
    EXPECT_TRUE(BUtility::isIpad());
    EXPECT_EQ(BUtility::getScreenWAndH(), "768*1024");
    // A profile that starts in landscape is the same device: reported upright, and a
    // phone however wide its landscape screen is.
    AppEnvironment::current().setDevice({915, 412});
    EXPECT_FALSE(BUtility::isIpad());
    // The shorter side is reported as the width, so {915, 412} gives 412*915, and {1024, 768}
    // below gives the same text as {768, 1024} above.
    EXPECT_EQ(BUtility::getScreenWAndH(), "412*915");
    EXPECT_EQ(BUtility::getScreenWidth(), 412);
    AppEnvironment::current().setDevice({1024, 768});
    EXPECT_TRUE(BUtility::isIpad());
    EXPECT_EQ(BUtility::getScreenWAndH(), "768*1024");
}

TEST(BUtilityDevice, IdentifierIsStableAndApplicationSpecific) {
    EnvironmentScope scope;
    auto info = InfoList::fromJsonText(R"({"CFBundleIdentifier":"org.example.one"})", "test");
    // Stops the test here if the text could not be read, since the optional is dereferenced next.
    ASSERT_TRUE(info);
    AppEnvironment::current().setInfoList(*info);
    std::string first = BUtility::getDeviceIdentifyNo();
    EXPECT_EQ(first.size(), 40u);
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{40}")));
    // A second call has to repeat the first result, so the identifier cannot be drawn at random
    // for each call.
    EXPECT_EQ(BUtility::getDeviceIdentifyNo(), first);
    // Only the bundle identifier differs from the first info list, so a changed result shows that
    // it goes into the identifier.
    AppEnvironment::current().setInfoList(
        *InfoList::fromJsonText(R"({"CFBundleIdentifier":"org.example.two"})", "test"));
    EXPECT_NE(BUtility::getDeviceIdentifyNo(), first);
}

TEST(BUtilityFiles, FoldersAndFileKinds) {
    EnvironmentScope scope;
    // An empty name gives the folder itself with no slash at its end; other names are joined with
    // one slash.
    EXPECT_EQ(BUtility::getDocumentsPath(""), scope.documents());
    EXPECT_EQ(BUtility::getDocumentsPath("tesseraDB"), scope.documents() + "/tesseraDB");
    EXPECT_EQ(BUtility::getResPath("uex/uex.js"), scope.bundle() + "/uex/uex.js");
    testing::writeFile(scope.documents() + "/f.txt", "x");
    // The result has three values: -1 for nothing there, 1 for a folder, 0 for a file. As -1 also
    // counts as true, callers must compare with 1 instead of using it as a condition.
    EXPECT_EQ(BUtility::fileisDirectoy(scope.documents() + "/missing"), -1);
    EXPECT_EQ(BUtility::fileisDirectoy(scope.documents()), 1);
    EXPECT_EQ(BUtility::fileisDirectoy(scope.documents() + "/f.txt"), 0);
}

TEST(BUtilityLog, WriteLogAppendsStampedLines) {
    EnvironmentScope scope;
    std::string logPath = scope.home() + "/tmp/log.txt";
    // The file must not exist yet, because the match below is against the whole file and expects
    // one line only.
    ASSERT_FALSE(testing::pathExists(logPath));
    BUtility::writeLog("a");
    std::string first = readFile(logPath);
    // yyyy-MM-dd hh:mm:ss on the 12-hour clock, a colon, two spaces, the text, CR LF.
    std::regex line(R"(\d{4}-\d{2}-\d{2} (0[1-9]|1[0-2]):[0-5]\d:[0-5]\d:  a\r\n)");
    EXPECT_TRUE(std::regex_match(first, line)) << first;

    BUtility::writeLog("\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80");
    std::string both = readFile(logPath);
    // Proves that the second call appended. It must hold before substr, which throws when the file
    // is shorter than the first reading.
    ASSERT_TRUE(both.starts_with(first));
    std::string second = both.substr(first.size());
    EXPECT_TRUE(second.ends_with(":  \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80\r\n")) << second;
}

}  // namespace
}  // namespace tessera
