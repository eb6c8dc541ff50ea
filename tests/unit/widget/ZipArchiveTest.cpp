#include "widget/ZipArchive.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include "WidgetTestSupport.h"

namespace tessera {
namespace {

using testing::pathExists;
using testing::readFile;

// Writes an archive with exactly the given entry names, which zipFolder would never
// produce.
void writeArchive(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0,
                                        nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        zipWriteInFileInZip(archive, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(archive);
    }
    zipClose(archive, nullptr);
}

TEST(ZipArchive, EntryNamesThatLeaveTheFolderAreRefused) {
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"a/b.txt", "a/b.txt"},         {"./a//b.txt", "a/b.txt"}, {"a\\b.txt", "a/b.txt"},
        {"..a/b..", "..a/b.."},         {"../x", std::nullopt},    {"a/../../x", std::nullopt},
        {"a/..", std::nullopt},         {"/etc/x", std::nullopt},  {"\\etc\\x", std::nullopt},
        {"a\\..\\..\\x", std::nullopt}, {"", std::nullopt},        {"./", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(safeEntryPath(c.name), c.expected) << c.name;
    }
}

TEST(ZipArchive, HostileEntriesAreRefusedAndTheRestUnpacks) {
    testing::TempDir dir;
    std::string target = dir / "deep/target";
    std::string archive = dir / "evil.zip";
    writeArchive(archive, {{"../escaped.txt", "bad"},
                           {"/tmp/absolute-escape.txt", "bad"},
                           {"sub\\..\\..\\..\\backslash.txt", "bad"},
                           {"folder/", ""},
                           {"folder\\inner.txt", "inner"},
                           {"ok.txt", "fine"},
                           {std::string(3000, 'n') + "/../../../../long.txt", "bad"}});
    testing::ConsoleCapture console;
    auto report = unzipArchive(archive, target, ExistingFiles::Keep);
    ASSERT_TRUE(report) << report.error();
    EXPECT_EQ(report->refused, 4);
    EXPECT_EQ(report->written, 2);
    EXPECT_EQ(readFile(target + "/ok.txt"), "fine");
    EXPECT_EQ(readFile(target + "/folder/inner.txt"), "inner");
    EXPECT_FALSE(pathExists(dir / "deep/escaped.txt"));
    EXPECT_FALSE(pathExists(dir / "backslash.txt"));
    EXPECT_FALSE(pathExists("/tmp/absolute-escape.txt"));
    EXPECT_TRUE(console.contains("archive entry refused"));
}

TEST(ZipArchive, KeepNeverOverwritesAndReplaceDoes) {
    testing::TempDir dir;
    std::string archive = dir / "a.zip";
    writeArchive(archive, {{"a.txt", "from archive"}, {"b.txt", "b"}});
    testing::writeFile(dir / "t/a.txt", "mine");
    auto kept = unzipArchive(archive, dir / "t", ExistingFiles::Keep);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->kept, 1);
    EXPECT_EQ(readFile(dir / "t/a.txt"), "mine");
    EXPECT_EQ(readFile(dir / "t/b.txt"), "b");

    auto replaced = unzipArchive(archive, dir / "t", ExistingFiles::Replace);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->written, 2);
    EXPECT_EQ(readFile(dir / "t/a.txt"), "from archive");
}

TEST(ZipArchive, DamagedArchives) {
    testing::TempDir dir;
    testing::writeFile(dir / "junk.zip", "not a zip at all");
    EXPECT_FALSE(unzipArchive(dir / "junk.zip", dir / "t", ExistingFiles::Keep));
    EXPECT_FALSE(unzipArchive(dir / "missing.zip", dir / "t", ExistingFiles::Keep));

    // Damage the compressed data of the first entry: it is left out (no half file), the
    // second entry still unpacks.
    std::string archive = dir / "damaged.zip";
    // Data that does not compress, so the damage stays inside the first entry.
    GRand* random = g_rand_new_with_seed(7);
    std::string big(20000, 'q');
    for (char& c : big) {
        c = static_cast<char>(g_rand_int_range(random, 0, 256));
    }
    g_rand_free(random);
    writeArchive(archive, {{"first.txt", big}, {"second.txt", "second"}});
    std::string bytes = readFile(archive);
    for (size_t i = 100; i < 400; ++i) {
        bytes[i] = static_cast<char>(bytes[i] ^ 0x55);
    }
    testing::writeFile(archive, bytes);
    testing::ConsoleCapture console;
    auto report = unzipArchive(archive, dir / "d", ExistingFiles::Keep);
    ASSERT_TRUE(report) << report.error();
    EXPECT_EQ(report->failed, 1);
    EXPECT_FALSE(pathExists(dir / "d/first.txt"));
    EXPECT_EQ(readFile(dir / "d/second.txt"), "second");
}

TEST(ZipArchive, ZipFolderRoundTrip) {
    testing::TempDir dir;
    testing::writeFile(dir / "src/a.txt", "A");
    testing::writeFile(dir / "src/sub/b.bin", std::string("\0\1\2", 3));
    ASSERT_TRUE(zipFolder(dir / "src", dir / "out.zip"));
    auto report = unzipArchive(dir / "out.zip", dir / "back", ExistingFiles::Keep);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->written, 2);
    EXPECT_EQ(readFile(dir / "back/sub/b.bin"), std::string("\0\1\2", 3));
}

}  // namespace
}  // namespace tessera
