/*
 * Checks unpacking and packing by comparing the counters in the outcome with the files found on
 * disk. Archives with chosen entry names come from writeArchive, are unpacked by unzipArchive into
 * a folder below a temporary directory, and the results are read back. An outcome without a value
 * means the archive as a whole could not be read. One with a value can still have succeeded set to
 * false, because single entries were refused or damaged while the rest was unpacked.
 */
#include "widget/ZipArchive.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <unistd.h>

#include "WidgetTestSupport.h"

namespace tessera {
namespace {

using testing::pathExists;
using testing::readFile;

// Writes an archive with exactly the given entry names, which zipFolder would never
// produce.
void writeArchive(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
    // The ASSERT macros return from this helper only, so after a failure here the calling test
    // still runs on.
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        // Names pass through as C strings and would end at a NUL, so a name with an embedded NUL
        // can only be tested on entryPathInsideFolder directly.
        ASSERT_EQ(zipOpenNewFileInZip64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0,
                                        nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        zipWriteInFileInZip(archive, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(archive);
    }
    // Closing writes the central directory, without which the file can't be read back as an
    // archive.
    zipClose(archive, nullptr);
}

TEST(ZipArchive, EntryNamesThatLeaveTheFolderAreRefused) {
    using Path = ArchiveEntryPath;
    // Backslashes count as separators, and a trailing one marks a folder. A ".." component is
    // refused even where the path would not leave the folder, as in "a/..", while dots within a
    // name such as "..a" are fine. The name with the NUL needs its explicit length of 11: built
    // from the bare literal it would stop at "ok" and be a valid name.
    const std::vector<std::pair<std::string, std::optional<Path>>> cases = {
        {"a/b.txt", Path{"a/b.txt", false}},
        {"a\\b.txt", Path{"a/b.txt", false}},
        {"./a//b.txt", Path{"a/b.txt", false}},
        {"dir/", Path{"dir", true}},
        {"dir\\", Path{"dir", true}},
        {"./", Path{"", true}},
        {"..a/b..", Path{"..a/b..", false}},
        {"../evil.txt", std::nullopt},
        {"..\\evil.txt", std::nullopt},
        {"a/../../evil.txt", std::nullopt},
        {"a\\..\\..\\evil.txt", std::nullopt},
        {"a/..", std::nullopt},
        {"/etc/evil", std::nullopt},
        {"\\etc\\evil", std::nullopt},
        {std::string("ok\0/../../x", 11), std::nullopt},
        {"", std::nullopt},
        {"./.", std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(entryPathInsideFolder(name), expected) << name;
    }
}

TEST(ZipArchive, HostileEntriesAreRefusedAndTheRestUnpacks) {
    testing::TempDir dir;
    // Two levels down, so that climbing entries land where the test can look: "../escaped.txt"
    // would end up in deep, and the backslash entry, whose first ".." only cancels "sub", directly
    // in dir.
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
    auto outcome = unzipArchive(archive, target, ExistingFiles::Keep);
    ASSERT_TRUE(outcome) << outcome.error();
    // The seven entries split into four refused, among them the one with the 3000-character
    // component, two files, and "folder/", which adds to neither counter.
    EXPECT_EQ(outcome->refused, 4);
    EXPECT_EQ(outcome->filesWritten, 2);
    // One refused entry is enough to clear succeeded, though the other entries are unpacked.
    EXPECT_FALSE(outcome->succeeded);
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
    // Leaving an existing file alone is not a failure.
    EXPECT_TRUE(kept->succeeded);
    EXPECT_EQ(readFile(dir / "t/a.txt"), "mine");
    EXPECT_EQ(readFile(dir / "t/b.txt"), "b");

    auto replaced = unzipArchive(archive, dir / "t", ExistingFiles::Replace);
    ASSERT_TRUE(replaced);
    // Both files count, since b.txt is there from the first run and is replaced as well.
    EXPECT_EQ(replaced->filesWritten, 2);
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
    // A run of equal letters would shrink to far fewer than 400 bytes, and the damage below would
    // reach the second entry and the directory. The fixed seed gives the same bytes on every run.
    std::string big(20000, 'q');
    for (char& c : big) {
        c = static_cast<char>(g_rand_int_range(random, 0, 256));
    }
    g_rand_free(random);
    writeArchive(archive, {{"first.txt", big}, {"second.txt", "second"}});
    std::string bytes = readFile(archive);
    // The first entry's data starts at offset 39, after a 30-byte local header and the 9 bytes of
    // "first.txt", and runs for about 20000 bytes, so 100 to 399 lies well inside it. XOR with a
    // non-zero value changes every byte it touches.
    for (size_t i = 100; i < 400; ++i) {
        bytes[i] = static_cast<char>(bytes[i] ^ 0x55);
    }
    testing::writeFile(archive, bytes);
    testing::ConsoleCapture console;
    auto outcome = unzipArchive(archive, dir / "d", ExistingFiles::Keep);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->damaged, 1);
    EXPECT_FALSE(outcome->succeeded);
    // Data that deflate stored raw can unpack without an error and fail only at the checksum, when
    // the content has already been read, so the absence of the file has to be checked.
    EXPECT_FALSE(pathExists(dir / "d/first.txt"));
    EXPECT_EQ(readFile(dir / "d/second.txt"), "second");
}

// Links inside the target are followed only while they stay inside it, in both modes: a
// folder link that leads out refuses the entries below it, and a link standing where a
// file goes is replaced (or, when kept, left alone), never written through.
TEST(ZipArchive, LinksThatLeadOutOfTheTargetAreNeverFollowed) {
    for (ExistingFiles existing : {ExistingFiles::Keep, ExistingFiles::Replace}) {
        testing::TempDir dir;
        testing::TempDir outside;
        std::string target = dir / "t";
        testing::writeFile(outside / "victim.txt", "victim");
        testing::writeFile(target + "/inner/x.txt", "x");
        ASSERT_EQ(symlink(outside.path().c_str(), (target + "/escape").c_str()), 0);
        ASSERT_EQ(symlink((outside / "victim.txt").c_str(), (target + "/victim.txt").c_str()), 0);
        // This link stays inside the target, so alias/y.txt has to arrive as inner/y.txt.
        ASSERT_EQ(symlink((target + "/inner").c_str(), (target + "/alias").c_str()), 0);
        std::string archive = dir / "links.zip";
        writeArchive(archive, {{"escape/evil.txt", "bad"},
                               {"escape/deeper/evil.txt", "bad"},
                               {"escape/", ""},
                               {"victim.txt", "bad"},
                               {"alias/y.txt", "y"}});
        auto outcome = unzipArchive(archive, target, existing);
        ASSERT_TRUE(outcome) << outcome.error();
        // The three are the entries under escape, including the bare folder entry "escape/". The
        // victim.txt entry is not refused in either mode.
        EXPECT_EQ(outcome->refused, 3);
        EXPECT_FALSE(pathExists(outside / "evil.txt"));
        EXPECT_FALSE(pathExists(outside / "deeper"));
        EXPECT_EQ(readFile(outside / "victim.txt"), "victim");
        EXPECT_EQ(readFile(target + "/inner/y.txt"), "y");
        // Together with the unchanged file outside, reading "bad" here shows that the link itself
        // gave way to a regular file. With Keep the link remains, and reading it would give the
        // outside content.
        if (existing == ExistingFiles::Replace) {
            EXPECT_EQ(readFile(target + "/victim.txt"), "bad");
        }
    }
}

TEST(ZipArchive, ZipFolderRoundTrip) {
    testing::TempDir dir;
    testing::writeFile(dir / "src/a.txt", "A");
    // The explicit length keeps the leading NUL, so the round trip also covers binary content.
    testing::writeFile(dir / "src/sub/b.bin", std::string("\0\1\2", 3));
    ASSERT_TRUE(zipFolder(dir / "src", dir / "out.zip"));
    auto outcome = unzipArchive(dir / "out.zip", dir / "back", ExistingFiles::Keep);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->filesWritten, 2);
    EXPECT_TRUE(outcome->succeeded);
    // Entry names are relative to the packed folder: the file comes back under back/sub, with no
    // src level.
    EXPECT_EQ(readFile(dir / "back/sub/b.bin"), std::string("\0\1\2", 3));
}

}  // namespace
}  // namespace tessera
