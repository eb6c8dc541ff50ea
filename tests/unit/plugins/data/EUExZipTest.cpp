#include "plugins/data/EUExZip.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "PluginHarness.h"

namespace tessera {
namespace {

using testing::intCallback;
using testing::pathExists;
using testing::readFile;
using testing::writeFile;
using Statements = std::vector<std::string>;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes an archive with the entries as given, names untouched (the way a hostile or
// foreign archive would carry them).
void writeArchive(const std::string& path, const Entries& entries) {
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr) << path;
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        // The order is seconds, minutes, hours, day, month and year. Months count from 0, so the 0
        // is January, but the year is given in full.
        info.tmz_date = {5, 4, 3, 2, 0, 2001};  // 2001-01-02 03:04:05
        ASSERT_EQ(zipOpenNewFileInZip64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0,
                                        nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(archive, data.data(), static_cast<unsigned>(data.size())),
                  ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(archive), ZIP_OK);
    }
    // Closing writes the central directory, without which no reader could find the entries.
    ASSERT_EQ(zipClose(archive, nullptr), ZIP_OK);
}

struct ReadEntry {
    std::string name;
    std::string data;
    tm_unz date;
};

// Returns the entries in archive order, or none when the archive cannot be opened, so callers
// check the count before using an element.
std::vector<ReadEntry> readArchive(const std::string& path) {
    std::vector<ReadEntry> entries;
    unzFile archive = unzOpen64(path.c_str());
    if (archive == nullptr) {
        return entries;
    }
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK;
         status = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        char name[512] = {};
        unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        ReadEntry entry{name, {}, info.tmu_date};
        unzOpenCurrentFile(archive);
        char buffer[4096];
        int n;
        // The result is 0 at the end of the entry and negative on an error; either one ends the
        // loop.
        while ((n = unzReadCurrentFile(archive, buffer, sizeof buffer)) > 0) {
            entry.data.append(buffer, static_cast<size_t>(n));
        }
        unzCloseCurrentFile(archive);
        entries.push_back(std::move(entry));
    }
    unzClose(archive);
    return entries;
}

std::time_t modificationTime(const std::string& path) {
    struct stat info {};
    // A missing file gives 0, far from any date the tests expect, so the comparison fails.
    return stat(path.c_str(), &info) == 0 ? info.st_mtime : 0;
}

class ZipTest : public ::testing::Test {
  protected:
    Statements call(const std::string& method, std::vector<std::string> args) {
        return harness.call(method, std::move(args));
    }
    Statements zipAnswer(int value) { return {intCallback("uexZip.cbZip", 0, 2, value)}; }
    Statements unzipAnswer(int value) { return {intCallback("uexZip.cbUnZip", 0, 2, value)}; }

    // Must stay declared before docs, which is initialised from it; members are initialised in the
    // order of declaration.
    testing::PluginHarness harness{"uexZip"};
    const std::string docs = harness.documents();
};

TEST_F(ZipTest, ZipOneFileAndUnzipItBack) {
    std::string source = docs + "/a/b/notes.txt";
    writeFile(source, "notes 中文\n");
    struct timespec times[2] = {{946782245, 0}, {946782245, 0}};  // 2000-01-02, local time
    // Sets a known date on the source, so the entry's date can be told apart from the time of the
    // test run.
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    // A file that is no archive already stands at the target; zip has to replace it rather than
    // append to it.
    writeFile(docs + "/c/out.zip", "an older archive");
    EXPECT_EQ(call("zip", {source, docs + "/c/out.zip"}), zipAnswer(0));

    std::vector<ReadEntry> entries = readArchive(docs + "/c/out.zip");
    ASSERT_EQ(entries.size(), 1u);
    // Only the last part of the source path becomes the entry name; the folders a/b are left out.
    EXPECT_EQ(entries[0].name, "notes.txt");
    EXPECT_EQ(entries[0].data, "notes 中文\n");
    struct tm local {};
    std::time_t when = 946782245;
    // Zip stores local time without a zone, so the expected date is worked out in the zone of the
    // machine. Years in tm count from 1900 while minizip gives them in full, hence the addition.
    localtime_r(&when, &local);
    EXPECT_EQ(entries[0].date.tm_year, static_cast<uInt>(local.tm_year + 1900));
    EXPECT_EQ(entries[0].date.tm_mon, static_cast<uInt>(local.tm_mon));
    EXPECT_EQ(entries[0].date.tm_mday, static_cast<uInt>(local.tm_mday));

    // Unpacking replaces what is there and dates the file from the entry.
    writeFile(docs + "/x/notes.txt", "older and longer contents");
    EXPECT_EQ(call("unzip", {docs + "/c/out.zip", docs + "/x"}), unzipAnswer(0));
    EXPECT_EQ(readFile(docs + "/x/notes.txt"), "notes 中文\n");
    // Zip dates have a resolution of two seconds.
    EXPECT_LE(std::abs(modificationTime(docs + "/x/notes.txt") - when), 2);
}

TEST_F(ZipTest, ZipOfAFolderIsOneEmptyEntryNamedAfterIt) {
    writeFile(docs + "/album/p.jpg", "p");
    EXPECT_EQ(call("zip", {docs + "/album", docs + "/album.zip"}), zipAnswer(0));
    std::vector<ReadEntry> entries = readArchive(docs + "/album.zip");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "album");
    // The picture inside the folder is not packed, and still the answer is 0.
    EXPECT_EQ(entries[0].data, "");
}

TEST_F(ZipTest, ZipFailuresLeaveEverythingAsItWas) {
    // Nothing to pack: a failure, and the older archive stays.
    writeFile(docs + "/old.zip", "older");
    EXPECT_EQ(call("zip", {docs + "/missing.txt", docs + "/old.zip"}), zipAnswer(1));
    EXPECT_EQ(readFile(docs + "/old.zip"), "older");
    // A folder where the archive would go is not removed.
    writeFile(docs + "/folder/keep.txt", "keep");
    writeFile(docs + "/s.txt", "s");
    EXPECT_EQ(call("zip", {docs + "/s.txt", docs + "/folder"}), zipAnswer(1));
    EXPECT_EQ(readFile(docs + "/folder/keep.txt"), "keep");
    // Zipping a file onto itself keeps its data, inside the archive.
    EXPECT_EQ(call("zip", {docs + "/s.txt", docs + "/s.txt"}), zipAnswer(0));
    std::vector<ReadEntry> entries = readArchive(docs + "/s.txt");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].data, "s");
    // No stray temporary files are left behind.
    int count = 0;
    GUniquePtr<GDir> dir(g_dir_open(docs.c_str(), 0, nullptr));
    while (const char* name = g_dir_read_name(dir.get())) {
        // Counts names with the prefix .tessera directly in the documents folder, after one
        // successful and two failed calls.
        count += std::string(name).starts_with(".tessera") ? 1 : 0;
    }
    EXPECT_EQ(count, 0);
}

TEST_F(ZipTest, MissingPathsAreFaults) {
    const std::string invalid = "参数错误";
    // A missing argument is a fault, not an answer of 1: zip reports 1260101 whether one path or
    // both are absent, and unzip has a code of its own.
    EXPECT_EQ(call("zip", {docs + "/a"}), Statements{testing::errorStatement(0, 1260101, invalid)});
    EXPECT_EQ(call("zip", {}), Statements{testing::errorStatement(0, 1260101, invalid)});
    EXPECT_EQ(call("unzip", {docs + "/a.zip"}),
              Statements{testing::errorStatement(0, 1260201, invalid)});
    // %FF decodes to a byte that is not valid UTF-8, so the path counts as missing.
    EXPECT_EQ(call("unzip", {"%FF", docs + "/t"}),
              Statements{testing::errorStatement(0, 1260201, invalid)});
}

// An empty path names nothing, so it is a missing one; the call touches no file.
TEST_F(ZipTest, EmptyPathsAreMissing) {
    struct Case {
        const char* method;
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {"zip", {"", docs + "/e.zip"}, 1260101},
        {"zip", {docs + "/e.txt", ""}, 1260101},
        {"unzip", {"", docs + "/e"}, 1260201},
        {"unzip", {docs + "/e.zip", ""}, 1260201},
    };
    writeFile(docs + "/e.txt", "e");
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.method, c.args),
                  Statements{testing::errorStatement(0, c.code, "参数错误")})
            << c.method;
    }
    EXPECT_FALSE(pathExists(docs + "/e.zip"));
    EXPECT_FALSE(pathExists(docs + "/e"));
}

TEST_F(ZipTest, UnzipOfNothingStillMakesTheTargetFolder) {
    // The folder and its missing parent are made even though there is no archive to unpack.
    EXPECT_EQ(call("unzip", {docs + "/none.zip", docs + "/t1/t2"}), unzipAnswer(1));
    EXPECT_EQ(g_file_test((docs + "/t1/t2").c_str(), G_FILE_TEST_IS_DIR), TRUE);
    // An empty archive fails too.
    writeArchive(docs + "/empty.zip", {});
    EXPECT_EQ(call("unzip", {docs + "/empty.zip", docs + "/t3"}), unzipAnswer(1));
}

TEST_F(ZipTest, BackslashNamesBecomeFolders) {
    // A backslash separates folders just like a slash, and at the end of a name it marks a folder:
    // "dir\\sub\\" must become the folder dir/sub, not a file.
    writeArchive(docs + "/win.zip",
                 {{"dir\\file.txt", "f"}, {"dir\\sub\\", ""}, {"top.txt", "t"}, {"d2/", ""}});
    EXPECT_EQ(call("unzip", {docs + "/win.zip", docs + "/out"}), unzipAnswer(0));
    EXPECT_EQ(readFile(docs + "/out/dir/file.txt"), "f");
    EXPECT_EQ(g_file_test((docs + "/out/dir/sub").c_str(), G_FILE_TEST_IS_DIR), TRUE);
    EXPECT_EQ(g_file_test((docs + "/out/d2").c_str(), G_FILE_TEST_IS_DIR), TRUE);
    EXPECT_EQ(readFile(docs + "/out/top.txt"), "t");
}

TEST_F(ZipTest, EntriesThatWouldLandOutsideAreRefusedAndTheRestUnpacks) {
    testing::TempDir outside;
    // The target lies two levels down, so an entry that climbs one level would land in docs/slip,
    // where it can be looked for.
    std::string target = docs + "/slip/target";
    g_mkdir_with_parents(target.c_str(), 0755);
    // A link inside the target that leads out of it.
    ASSERT_EQ(symlink(outside.path().c_str(), (target + "/escape").c_str()), 0);
    // The first three climb above the target, with slashes or backslashes: a/../../evil2.txt goes
    // down one level and up two. The fourth is an absolute path, and the next two pass through the
    // link. The last two are harmless and must unpack although they come after the refused ones.
    writeArchive(docs + "/hostile.zip", {
                                            {"../evil1.txt", "x"},
                                            {"a/../../evil2.txt", "x"},
                                            {"a\\..\\..\\evil3.txt", "x"},
                                            {"/tmp/evil4.txt", "x"},
                                            {"escape/evil5.txt", "x"},
                                            {"escape/deeper/evil6.txt", "x"},
                                            {"fine.txt", "fine"},
                                            {"sub/ok.txt", "ok"},
                                        });
    // One refused entry is enough to make the whole answer a failure, even though the unpacking
    // goes on.
    EXPECT_EQ(call("unzip", {docs + "/hostile.zip", target}), unzipAnswer(1));
    EXPECT_EQ(readFile(target + "/fine.txt"), "fine");
    EXPECT_EQ(readFile(target + "/sub/ok.txt"), "ok");
    EXPECT_FALSE(pathExists(docs + "/slip/evil1.txt"));
    EXPECT_FALSE(pathExists(docs + "/slip/evil2.txt"));
    EXPECT_FALSE(pathExists(docs + "/slip/evil3.txt"));
    EXPECT_FALSE(pathExists("/tmp/evil4.txt"));
    EXPECT_FALSE(pathExists(outside / "evil5.txt"));
    // Not even the folder an entry asks for may be made on the far side of the link.
    EXPECT_FALSE(pathExists(outside / "deeper"));

    // A link at an entry's place is replaced, not written through.
    writeFile(outside / "victim.txt", "victim");
    // The link has the very name of the entry to come. Opening it for writing would change
    // victim.txt outside the target, so it has to be removed first.
    ASSERT_EQ(symlink((outside / "victim.txt").c_str(), (target + "/fine.txt.lnk").c_str()), 0);
    writeArchive(docs + "/over.zip", {{"fine.txt.lnk", "new"}});
    EXPECT_EQ(call("unzip", {docs + "/over.zip", target}), unzipAnswer(0));
    EXPECT_EQ(readFile(outside / "victim.txt"), "victim");
    EXPECT_EQ(readFile(target + "/fine.txt.lnk"), "new");
}

TEST_F(ZipTest, TruncatedAndDamagedArchivesFail) {
    // Bytes that do not compress, so the entry's data is long in the archive too.
    std::string big(200000, '\0');
    uint32_t seed = 12345;
    for (char& c : big) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    writeArchive(docs + "/good.zip",
                 {{"first.txt", "first"}, {"big.bin", big}, {"last.txt", "last"}});
    std::string bytes = readFile(docs + "/good.zip");

    // Cut anywhere: never a crash, always a failure.
    for (size_t cut : {size_t{0}, size_t{10}, bytes.size() / 2, bytes.size() - 10}) {
        writeFile(docs + "/cut.zip", bytes.substr(0, cut));
        EXPECT_EQ(call("unzip", {docs + "/cut.zip", docs + "/cut"}), unzipAnswer(1)) << cut;
    }

    // Damaged data of one entry, with the directory intact: that entry is left out (the
    // file already there stays), the others unpack, and the answer is a failure.
    std::string damaged = bytes;
    // The first match is the name in the entry's own header, as the directory comes at the end of
    // the archive. Skipping the 7 characters of the name and 1000 more bytes lands well inside the
    // entry's data.
    size_t middle = damaged.find("big.bin") + 7 + 1000;
    for (size_t i = middle; i < middle + 64; ++i) {
        // XOR with a value other than 0 changes each of the 64 bytes for certain, whatever it
        // held.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    }
    writeFile(docs + "/damaged.zip", damaged);
    // An earlier file under the damaged entry's name shows whether bad data is found out before
    // the existing file is replaced.
    writeFile(docs + "/dmg/big.bin", "previous");
    EXPECT_EQ(call("unzip", {docs + "/damaged.zip", docs + "/dmg"}), unzipAnswer(1));
    EXPECT_EQ(readFile(docs + "/dmg/first.txt"), "first");
    // This entry follows the damaged one, so unpacking must have carried on after the failure.
    EXPECT_EQ(readFile(docs + "/dmg/last.txt"), "last");
    EXPECT_EQ(readFile(docs + "/dmg/big.bin"), "previous");
}

}  // namespace
}  // namespace tessera
