/*
 * Checks the two ciphers used for stored content: the keyed page cipher, whose files end in a
 * plain marker, and the cipher for the bridge script, which is stored as Base64. Page tests
 * encipher with encode_by_userkey and read back through FileEncrypt, which takes the marker as the
 * sign that deciphering is needed. The page functions get their Settings as an argument, while the
 * bridge functions use those of the current AppEnvironment, so the bridge tests set them there
 * first. Failures are expected to give no text, and what is logged must not contain the key.
 */
#include "widget/FileEncrypt.h"

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "util/BUtility.h"
#include "widget/BridgeScriptCipher.h"
#include "widget/encrypt.h"

namespace tessera {
namespace {

using testing::TempDir;
using testing::testSettings;
using testing::writeFile;

// Dereferences without a check, so the settings must hold a valid table. Returning a copy lets
// callers pass temporary settings.
CipherTable tableOf(const Settings& settings) {
    return *settings.fileCipherTable();
}

TEST(FileCipher, RoundTripsAndWrongKeysDoNot) {
    Settings settings = testSettings();
    const std::string key = *settings.fileCipherKey();
    const CipherTable table = tableOf(settings);
    const std::string texts[] = {"", "a", "<html>\xE4\xB8\xAD\xE6\x96\x87</html>",
                                 std::string(5000, 'z') + "end"};
    for (const std::string& text : texts) {
        std::string file = *encode_by_userkey(text, key, table);
        // The cipher keeps the length and the marker adds 17 bytes: "a" becomes 18 bytes and an
        // empty text becomes the marker alone.
        ASSERT_EQ(file.size(), text.size() + 17);
        EXPECT_TRUE(file.ends_with("KESTRA Safe Guard"));
        // Short texts would give false alarms. An empty text is found in any string, and "a"
        // occurs in the marker itself.
        if (text.size() > 8) {
            EXPECT_EQ(file.find(text.substr(0, 8)), std::string::npos) << "not enciphered";
        }
        EXPECT_EQ(FileEncrypt::pageText(file, settings), text);

        Settings otherKey = settings;
        otherKey.set(settings_keys::kFileCipherKey, key + "x");
        Settings otherTable = settings;
        CipherTable shifted = table;
        // Swapping two entries keeps the table a permutation, so it is still accepted; the
        // deciphered text differs only because the order is wrong.
        std::swap(shifted[0], shifted[1]);
        otherTable.set(settings_keys::kFileCipherTable, Settings::tableToHex(shifted));
        if (text.size() > 8) {
            EXPECT_NE(FileEncrypt::pageText(file, otherKey), text);
            EXPECT_NE(FileEncrypt::pageText(file, otherTable), text);
        }
    }
    // An empty key is refused outright.
    EXPECT_FALSE(encode_by_userkey("x", "", table));
}

TEST(FileCipher, DecodeLeavesShortAndUnmarkedInputAlone) {
    const CipherTable table = tableOf(testSettings());
    // One byte shorter than the 17-byte marker, so it cannot carry one. The input length comes
    // back and the output buffer is left untouched.
    std::string shortInput(16, 'a');
    std::vector<uint8_t> out(16, 0);
    EXPECT_EQ(decode_by_userkey(reinterpret_cast<const uint8_t*>(shortInput.data()), 16, out.data(),
                                "k", table),
              16u);
    EXPECT_EQ(out, std::vector<uint8_t>(16, 0));
    std::string marked = "abc" + std::string(kEncryptionMarker);
    std::vector<uint8_t> decoded(marked.size(), 0);
    // With an empty key the full length comes back, marker included: 3 + 17 = 20.
    EXPECT_EQ(decode_by_userkey(reinterpret_cast<const uint8_t*>(marked.data()), marked.size(),
                                decoded.data(), "", table),
              marked.size());
}

TEST(FileEncrypt, ReadsPagesByUrl) {
    TempDir dir;
    Settings settings = testSettings();
    const std::string marker(kEncryptionMarker);
    struct Case {
        const char* name;
        std::string content;
        std::optional<std::string> append;
        std::optional<std::string> expected;
    };
    // The marker counts only in its exact spelling and as the very last bytes; in other case or
    // with a line break after it, the page comes back whole. A page that is only the marker is an
    // empty page, so the appended text is all that remains. "ab\0cd" is built with its length 5,
    // since a plain literal would stop at the zero byte, and reads back as "ab". Bytes that are
    // not UTF-8 give no text.
    const Case cases[] = {
        {"marker only", marker, std::string("+tail"), std::string("+tail")},
        {"16 plain bytes", "0123456789abcdef", std::string("X"), std::string("0123456789abcdefX")},
        {"marker in other case", "page" + std::string("KESTRA SAFE GUARD"), std::nullopt,
         "page" + std::string("KESTRA SAFE GUARD")},
        {"marker and line break", "page" + marker + "\n", std::nullopt, "page" + marker + "\n"},
        {"encrypted page",
         *encode_by_userkey("<p>hi</p>", *settings.fileCipherKey(), tableOf(settings)),
         std::nullopt, std::string("<p>hi</p>")},
        {"deciphered text ends at a zero byte",
         *encode_by_userkey(std::string("ab\0cd", 5), *settings.fileCipherKey(), tableOf(settings)),
         std::nullopt, std::string("ab")},
        {"plain bytes that are not UTF-8", "\xFF\xFE\xFD plain but not text at all", std::nullopt,
         std::nullopt},
    };
    // Gives each case its own file, so no case reads what another one wrote.
    int n = 0;
    for (const Case& c : cases) {
        std::string path = dir / ("page" + std::to_string(n++) + ".html");
        writeFile(path, c.content);
        EXPECT_EQ(FileEncrypt::decryptWithPath("file://" + path, c.append, settings), c.expected)
            << c.name;
        // A bare path gives the same result as its file address.
        EXPECT_EQ(FileEncrypt::decryptWithPath(path, c.append, settings), c.expected) << c.name;
        // A page address may carry a query and a fragment: they are the page's, not part
        // of the file's name.
        for (const char* suffix : {"?a=1&b=2", "#top", "?a=1#top"}) {
            EXPECT_EQ(FileEncrypt::decryptWithPath("file://" + path + suffix, c.append, settings),
                      c.expected)
                << c.name << suffix;
        }
    }
    EXPECT_EQ(
        FileEncrypt::decryptWithPath("file://" + (dir / "missing.html"), std::nullopt, settings),
        std::nullopt);
    // A web address gives no text here.
    EXPECT_EQ(FileEncrypt::decryptWithPath("http://host/x.html", std::nullopt, settings),
              std::nullopt);
}

TEST(FileEncrypt, MissingOrFaultyCipherSettingsGiveNoTextAndNeverShowTheKey) {
    TempDir dir;
    Settings good = testSettings();
    std::string path = dir / "p.html";
    writeFile(path, *encode_by_userkey("secret page", *good.fileCipherKey(), tableOf(good)));
    writeFile(dir / "plain.html", "plain page, no marker");

    // The three settings fail in different ways: no values at all, a table of the full 256 bytes
    // that repeats one entry, and a table of two bytes.
    Settings noKey;
    Settings badTable = good;
    badTable.set(settings_keys::kFileCipherTable, std::string(512, '0'));  // not a permutation
    Settings shortTable = good;
    shortTable.set(settings_keys::kFileCipherTable, "00ff");
    testing::ConsoleCapture console;
    for (const Settings* settings : {&noKey, &badTable, &shortTable}) {
        // The marked page cannot be read with any of them, but the unmarked one in the next check
        // still can, because it needs neither key nor table.
        EXPECT_EQ(FileEncrypt::decryptWithPath(path, std::nullopt, *settings), std::nullopt);
        EXPECT_EQ(FileEncrypt::decryptWithPath(dir / "plain.html", std::nullopt, *settings),
                  "plain page, no marker");
    }
    EXPECT_TRUE(console.contains("fileCipher.key is missing"));
    EXPECT_TRUE(console.contains("not a permutation"));
    // Goes through every captured line. The two settings with a faulty table still hold the real
    // key, so a message that quoted the settings would be caught here.
    for (const std::string& line : console.lines()) {
        EXPECT_EQ(line.find(*good.fileCipherKey()), std::string::npos) << line;
    }
}

TEST(BridgeScriptCipher, EncryptedFilesReadBack) {
    testing::EnvironmentScope scope;
    // The bridge functions take no settings argument, so the passphrase has to be in the current
    // environment before the first call.
    AppEnvironment::current().setSettings(testSettings());
    TempDir dir;
    const std::string script = "window.uex = {};\n// \xE4\xB8\xAD\n";
    writeFile(dir / "plain.js", script);
    ASSERT_TRUE(encryptBridgeScriptFile(dir / "plain.js", dir / "uex.js"));
    std::string stored = testing::readFile(dir / "uex.js");
    // The stored file is one line of strict Base64, although the script itself has line breaks and
    // characters outside ASCII.
    EXPECT_EQ(stored.find('\n'), std::string::npos);
    EXPECT_TRUE(decodeBase64Strict(stored));
    EXPECT_EQ(decryptBridgeScriptFile(dir / "uex.js"), script);

    // Only the first 32 characters of the passphrase make the key.
    Settings longer = testSettings();
    // The letters and the digits 012345 make 26 + 6 = 32 characters; the tail after them must not
    // change the key, or the file written under the earlier settings would no longer read back.
    longer.set(settings_keys::kBridgePassphrase, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345-other-tail");
    AppEnvironment::current().setSettings(longer);
    EXPECT_EQ(decryptBridgeScriptFile(dir / "uex.js"), script);

    // A short passphrase is filled up with zero bytes.
    EXPECT_EQ(bridgeScriptKey("AB")[0], 'A');
    // Index 2 is the first byte past "AB", where the filling starts.
    EXPECT_EQ(bridgeScriptKey("AB")[2], 0);
}

TEST(BridgeScriptCipher, BadFilesAndWrongPassphrasesGiveNoScript) {
    testing::EnvironmentScope scope;
    AppEnvironment::current().setSettings(testSettings());
    TempDir dir;
    writeFile(dir / "plain.js", "var a = 1;");
    ASSERT_TRUE(encryptBridgeScriptFile(dir / "plain.js", dir / "uex.js"));
    writeFile(dir / "notbase64.js", "this is not *base64*");
    writeFile(dir / "notutf8.js", "\xFF\xFE");
    // Valid Base64, so decoding succeeds and the failure comes from deciphering the ten bytes.
    writeFile(dir / "shortcipher.js", encodeBase64("0123456789"));

    testing::ConsoleCapture console;
    EXPECT_EQ(decryptBridgeScriptFile(dir / "missing.js"), std::nullopt);
    EXPECT_EQ(decryptBridgeScriptFile(dir / "notbase64.js"), std::nullopt);
    EXPECT_EQ(decryptBridgeScriptFile(dir / "notutf8.js"), std::nullopt);
    EXPECT_EQ(decryptBridgeScriptFile(dir / "shortcipher.js"), std::nullopt);
    EXPECT_TRUE(console.contains("[ERROR] failed to decrypt| CCCryptoStatus: -4304"));

    Settings wrong = testSettings();
    wrong.set(settings_keys::kBridgePassphrase, "ZZZ");
    AppEnvironment::current().setSettings(wrong);
    // Compares with the script and not with "no value": a wrong key may still yield some garbled
    // text, and the only requirement is that it is not the original.
    EXPECT_NE(decryptBridgeScriptFile(dir / "uex.js"), std::optional<std::string>("var a = 1;"));

    // Settings without a passphrase stop both directions. The copy that failed must not leave a
    // target file, as the last line checks.
    AppEnvironment::current().setSettings(Settings());
    EXPECT_EQ(decryptBridgeScriptFile(dir / "uex.js"), std::nullopt);
    EXPECT_FALSE(encryptBridgeScriptFile(dir / "plain.js", dir / "again.js"));
    EXPECT_FALSE(encryptBridgeScriptFile(dir / "missing.js", dir / "again.js"));
    EXPECT_FALSE(testing::pathExists(dir / "again.js"));
}

TEST(BridgeScriptCipher, StrictBase64) {
    EXPECT_EQ(decodeBase64Strict("aGVsbG8="), "hello");
    // Line breaks are skipped wherever they stand, including after the padding.
    EXPECT_EQ(decodeBase64Strict("aGVs\nbG8=\n"), "hello");
    // One "=" stands for two bytes in the last group of four, and two stand for a single byte.
    EXPECT_EQ(decodeBase64Strict("aGk="), "hi");
    EXPECT_EQ(decodeBase64Strict("aA=="), "h");
    EXPECT_EQ(decodeBase64Strict(""), "");
    // Without padding there are 7 characters, which is not a whole number of groups. In the lines
    // after it, padding may not stand inside the text, and a single character holds just 6 bits,
    // too few for a byte.
    EXPECT_FALSE(decodeBase64Strict("aGVsbG8"));
    EXPECT_FALSE(decodeBase64Strict("aG=sbG8="));
    EXPECT_FALSE(decodeBase64Strict("a==="));
    EXPECT_FALSE(decodeBase64Strict("aGVs*G8="));
}

}  // namespace
}  // namespace tessera
