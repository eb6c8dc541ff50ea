/*
 * Checks, on real files in temporary folders, how paths are resolved, which of them a
 * FileConfinement lets through and which files can be opened. realPathOf follows links and steps,
 * confine judges a path against the roots and the chosen files and hands back the path to use, and
 * openRegularFile applies its own checks on file type and last link when the file is opened. The
 * confinement tests share a fixture with a home, an extra root and a folder outside all roots.
 * Links, fifos and a socket are made with system calls inside the tests that need them.
 */
#include "widget/FileConfinement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "TestFiles.h"
#include "util/RegularFile.h"

namespace tessera {
namespace {

using testing::TempDir;
using testing::writeFile;

TEST(RealPathTest, LinksAndStepsResolved) {
    TempDir dir;
    // The temporary folder may itself lie behind a link, so expected paths are built from its real
    // path and not from dir.path().
    const std::string R = *realPathOf(dir.path());
    writeFile(dir / "a/f.txt", "x");
    ASSERT_EQ(symlink((R + "/a").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(symlink("a/f.txt", (dir / "rel").c_str()), 0);
    ASSERT_EQ(symlink((R + "/none").c_str(), (dir / "dangling").c_str()), 0);
    struct Case {
        std::string path;
        std::optional<std::string> real;  // no value: refused
    };
    // Steps are taken one by one on the resolved path. For "a/new/x/../../../link" the three steps
    // up cancel x, new and a, and the link then leads to R + "/a". A step up from "/" stays at
    // "/". A dangling link is refused, unlike a plain missing name, and so is anything below a
    // regular file.
    const Case cases[] = {
        {dir / "a/f.txt", R + "/a/f.txt"},
        {dir / "./a//./f.txt", R + "/a/f.txt"},
        {dir / "link/f.txt", R + "/a/f.txt"},
        {dir / "rel", R + "/a/f.txt"},
        {dir / "link/../a", R + "/a"},
        // What does not exist yet hangs off its deepest existing folder.
        {dir / "link/new/deeper.txt", R + "/a/new/deeper.txt"},
        {dir / "a/new/../../a/f.txt", R + "/a/f.txt"},
        {dir / "a/new/x/../../../link", R + "/a"},
        {"/../../" + dir.path().substr(1) + "/a", R + "/a"},
        {"relative/path", std::nullopt},
        {"", std::nullopt},
        {dir / "dangling", std::nullopt},
        {dir / "dangling/x.txt", std::nullopt},
        {dir / "a/f.txt/below", std::nullopt},
    };
    for (const Case& c : cases) {
        Result<std::string> real = realPathOf(c.path);
        EXPECT_EQ(real ? std::optional<std::string>(*real) : std::nullopt, c.real) << c.path;
    }
}

// The test framework builds a new fixture for each test, so links and chosen files do not carry
// over from one test to another.
class FileConfinementTest : public ::testing::Test {
  protected:
    // Runs after the members are built, so the Test.app root is named to the confinement before
    // its folder exists.
    void SetUp() override {
        writeFile(home / "Documents/a.txt", "a");
        writeFile(home / "Test.app/widget/index.html", "p");
        writeFile(extra / "e.txt", "e");
        writeFile(outside / "o.txt", "o");
    }
    std::optional<std::string> check(const std::string& path, FileAccess access) const {
        Result<std::string> real = confinement.confine(path, access);
        return real ? std::optional<std::string>(*real) : std::nullopt;
    }
    // Dereferences without a check; pass only paths that resolve.
    std::string real(const std::string& path) const { return *realPathOf(path); }

    // Declared before the confinement because members are initialised in this order and its roots
    // use these paths.
    TempDir home, extra, outside;
    // The last root is never created, and a path below it is expected to be refused even though
    // the root allows ReadWrite.
    FileConfinement confinement{{
        {home.path(), FileAccess::ReadWrite},
        // The bundle lies inside the home here: the innermost root decides.
        {home / "Test.app", FileAccess::Read},
        {extra.path(), FileAccess::ReadWrite},
        {outside / "missing-root", FileAccess::ReadWrite},
    }};
};

TEST_F(FileConfinementTest, RootsDecideTheAccess) {
    using enum FileAccess;
    struct Case {
        std::string path;
        FileAccess access;
        bool allowed;
    };
    // The resolved place counts, not the spelling: Test.app/../Documents/a.txt falls under the
    // writable home. A name that does not exist yet follows the same roots, so new.html cannot be
    // made in the read-only bundle. The path with "x" added to the home shows that a root must
    // match whole folder names.
    const Case cases[] = {
        {home / "Documents/a.txt", ReadWrite, true},
        {home / "Documents/new/b.txt", ReadWrite, true},
        {home.path(), ReadWrite, true},
        {home / "Test.app/widget/index.html", Read, true},
        {home / "Test.app/widget/index.html", ReadWrite, false},
        {home / "Test.app/widget/new.html", ReadWrite, false},
        {home / "Test.app", ReadWrite, false},
        {home / "Test.app/../Documents/a.txt", ReadWrite, true},
        {extra / "e.txt", ReadWrite, true},
        {outside / "o.txt", Read, false},
        {outside / "missing-root/x", ReadWrite, false},
        {home.path() + "x/a.txt", Read, false},  // a name that merely begins like the home
        {"/", Read, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check(c.path, c.access).has_value(), c.allowed) << c.path;
    }
    // What comes back is the resolved path, without the "./" of the request.
    EXPECT_EQ(check(home / "Documents/./a.txt", ReadWrite), real(home / "Documents/a.txt"));
}

// Plug-ins act on a link itself (removing it) and never open through it, so the link is
// handed back as it stands; it is judged where it stands and where it leads.
TEST_F(FileConfinementTest, ALinkIsJudgedWhereItStandsAndWhereItLeads) {
    using enum FileAccess;
    // Uses the real path so that the only unresolved part of the paths below is the last link.
    const std::string docs = real(home / "Documents");
    // The four links cover the combinations: "in" stands and leads inside, "out" leads to an
    // existing file outside, "dangling" leads to nothing, and "back" stands outside but leads
    // inside.
    ASSERT_EQ(symlink((docs + "/a.txt").c_str(), (docs + "/in").c_str()), 0);
    ASSERT_EQ(symlink((outside / "o.txt").c_str(), (docs + "/out").c_str()), 0);
    ASSERT_EQ(symlink((outside / "none").c_str(), (docs + "/dangling").c_str()), 0);
    ASSERT_EQ(symlink((docs + "/a.txt").c_str(), (outside / "back").c_str()), 0);
    EXPECT_EQ(check(docs + "/in", ReadWrite), docs + "/in");
    // Can be handed out as a link, although its missing target would lie outside; using it as a
    // folder on the way to x is refused below.
    EXPECT_EQ(check(docs + "/dangling", ReadWrite), docs + "/dangling");
    EXPECT_FALSE(check(docs + "/out", Read));
    EXPECT_FALSE(check(outside / "back", Read));
    EXPECT_FALSE(check(docs + "/dangling/x", ReadWrite));
    // Ties the two halves together: a link that confine hands back is not opened through, because
    // openRegularFile refuses a last link by default.
    EXPECT_FALSE(openRegularFile(docs + "/in", O_RDONLY));
}

TEST_F(FileConfinementTest, ChosenFilesAreReadableOnly) {
    ASSERT_EQ(symlink((outside / "o.txt").c_str(), (outside / "link.txt").c_str()), 0);
    // The file is chosen through a link, but the permission lands on the real o.txt. It covers
    // reading that one file, not writing it and not its folder.
    confinement.addChosenFile(outside / "link.txt");
    EXPECT_EQ(check(outside / "o.txt", FileAccess::Read), real(outside / "o.txt"));
    EXPECT_FALSE(check(outside / "o.txt", FileAccess::ReadWrite));
    EXPECT_FALSE(check(outside.path(), FileAccess::Read));
    confinement.forgetChosenFiles();
    EXPECT_FALSE(check(outside / "o.txt", FileAccess::Read));
}

TEST_F(FileConfinementTest, DevicesFifosAndSocketsAreRefused) {
    // Makes /dev a root, so the refusals below come from the kind of file and not from its place.
    FileConfinement withDev{
        {{home.path(), FileAccess::ReadWrite}, {"/dev", FileAccess::ReadWrite}}};
    EXPECT_FALSE(withDev.confine("/dev/null", FileAccess::Read));
    EXPECT_FALSE(withDev.confine("/dev/zero", FileAccess::Read));
    // A name that does not exist has no kind to object to.
    EXPECT_TRUE(withDev.confine("/dev/not-there-yet", FileAccess::ReadWrite));

    ASSERT_EQ(mkfifo((home / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(check(home / "fifo", FileAccess::Read));
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = home / "sock";
    // sun_path is a fixed array and strcpy does not check its size. "Less than" leaves room for
    // the closing zero byte.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket file that the check looks at.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_FALSE(check(socketPath, FileAccess::Read));
    close(sock);
    // Folders pass the confinement, while openRegularFile refuses them.
    EXPECT_TRUE(check(home / "Documents", FileAccess::Read));
}

TEST(RegularFileTest, OpensOnlyRegularFilesAndReadsToTheirSize) {
    TempDir dir;
    writeFile(dir / "f.txt", "0123456789");
    ASSERT_EQ(symlink((dir / "f.txt").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);

    EXPECT_FALSE(openRegularFile(dir / "link", O_RDONLY));
    EXPECT_TRUE(openRegularFile(dir / "link", O_RDONLY, LastLink::Follow));
    EXPECT_FALSE(openRegularFile(dir / "fifo", O_RDONLY));  // and does not wait for a writer
    // Opening a fifo for writing would normally wait for a reader, just as opening for reading
    // waits for a writer.
    EXPECT_FALSE(openRegularFile(dir / "fifo", O_WRONLY));
    EXPECT_FALSE(openRegularFile(dir.path(), O_RDONLY));
    // Following links does not widen the kinds of file that are accepted. Reading /dev/zero to its
    // end would never finish.
    EXPECT_FALSE(openRegularFile("/dev/zero", O_RDONLY, LastLink::Follow));
    EXPECT_FALSE(readRegularFile("/dev/zero"));

    Result<UniqueFd> fd = openRegularFile(dir / "f.txt", O_RDONLY);
    ASSERT_TRUE(fd);
    EXPECT_EQ(*readToSizeAtOpen(fd->get()), "0123456789");
    // The first read already took all ten bytes from this descriptor, yet this one starts at "0"
    // again: the reading does not depend on the descriptor's position. The 4 is an upper limit.
    EXPECT_EQ(*readToSizeAtOpen(fd->get(), 4), "0123");
    // Follows a last link, unlike the default of openRegularFile.
    EXPECT_EQ(*readRegularFile(dir / "link"), "0123456789");
}

}  // namespace
}  // namespace tessera
