#include "plugins/data/EUExFileMgr.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PluginHarness.h"

namespace tessera {
namespace {

using testing::errorStatement;
using testing::intCallback;
using testing::pathExists;
using testing::readFile;
using testing::textCallback;
using testing::writeFile;
using Statements = std::vector<std::string>;

const std::string kMgr = "uexFileMgr.";

// Googletest builds a new fixture for each test, so ids registered in one test are unknown in the
// next.
class FileMgrTest : public ::testing::Test {
  protected:
    Statements call(const std::string& method, std::vector<std::string> args = {}) {
        return harness.call(method, std::move(args));
    }
    // The text the page receives from a reading method, or "(null)".
    std::string readText(const std::string& method, std::vector<std::string> args) {
        Statements sent = call(method, args);
        EXPECT_EQ(sent.size(), 1u) << method;
        if (sent.size() != 1) {
            // EXPECT_EQ does not stop the function, so this return keeps the code below from
            // indexing an empty list.
            return "<no callback>";
        }
        std::string prefix = "if(uexFileMgr.cb";
        // The opening quote is searched from the front and the closing one from the back, so
        // quotes inside the text do not cut it short. The text is returned still escaped, as the
        // page's script would contain it: it's comes back with a backslash before the quote.
        size_t open = sent[0].find(",'");
        size_t close = sent[0].rfind("');}");
        EXPECT_EQ(sent[0].rfind(prefix, 0), 0u) << sent[0];
        if (open == std::string::npos || close == std::string::npos) {
            // An integer answer has no quoted part. The marker differs from the expected texts and
            // carries the statement into the failure message.
            return "<not text: " + sent[0] + ">";
        }
        return sent[0].substr(open + 2, close - open - 2);
    }
    // Cuts off the fixed start of the statement and lets stoi stop at the closing bracket:
    // "300);}" gives 300. The id goes into the expected prefix as text, so it must be written the
    // way the plug-in prints the number.
    int readerOffset(const std::string& id) {
        Statements sent = call("getReaderOffset", {id});
        EXPECT_EQ(sent.size(), 1u);
        std::string prefix =
            "if(uexFileMgr.cbGetReaderOffset!=null){uexFileMgr.cbGetReaderOffset(" + id + ",2,";
        EXPECT_EQ(sent[0].rfind(prefix, 0), 0u) << sent[0];
        return std::stoi(sent[0].substr(prefix.size()));
    }

    // Must stay declared before docs and home, whose initialisers read from it; members are
    // initialised in declaration order.
    testing::PluginHarness harness{"uexFileMgr"};
    const std::string docs = harness.documents();
    const std::string home = harness.platform().home();
};

TEST_F(FileMgrTest, OpeningModes) {
    struct Case {
        int mode;
        bool fileExists;
        int answer;
        bool existsAfter;
    };
    // Answer 0 is success and 1 failure. Modes 1 and 8 need an existing file, modes 2 to 6 create
    // a missing one, and 0, 7, 9 and -1 are refused whether the file exists or not.
    const Case cases[] = {
        {1, true, 0, true},  {1, false, 1, false}, {8, true, 0, true},   {8, false, 1, false},
        {2, false, 0, true}, {3, false, 0, true},  {4, false, 0, true},  {5, false, 0, true},
        {6, false, 0, true}, {6, true, 0, true},   {0, true, 1, true},   {7, true, 1, true},
        {9, true, 1, true},  {-1, true, 1, true},  {0, false, 1, false}, {7, false, 1, false},
    };
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        // Missing files sit in missing folders, which the creating modes make.
        std::string path = docs + "/m" + std::to_string(id) + "/sub/f.txt";
        if (c.fileExists) {
            writeFile(path, "keep");
        }
        std::string sid = std::to_string(id);
        EXPECT_EQ(call("openFile", {sid, path, std::to_string(c.mode)}),
                  Statements{intCallback(kMgr + "cbOpenFile", id, 2, c.answer)})
            << "mode " << c.mode << (c.fileExists ? " existing" : " missing");
        EXPECT_EQ(pathExists(path), c.existsAfter) << "mode " << c.mode;
        if (c.fileExists) {
            EXPECT_EQ(readFile(path), "keep") << "opening never truncates";
        }
        // Only a successful open registers the id.
        EXPECT_EQ(call("getFilePath", {sid}).back().find(",2,1);") == std::string::npos,
                  c.answer == 0)
            << "mode " << c.mode;
    }
}

TEST_F(FileMgrTest, CreatingByModeTwoIsForTheDocumentsFolderOnly) {
    // Mode 2 created its file in the table above because that path lay under Documents. The same
    // request in the bundle or in home/tmp must answer 1 and leave nothing on disk.
    std::string inBundle = harness.platform().bundle() + "/widget/new.txt";
    std::string inTmp = home + "/tmp/new.txt";
    EXPECT_EQ(call("openFile", {"1", inBundle, "2"}),
              Statements{intCallback(kMgr + "cbOpenFile", 1, 2, 1)});
    EXPECT_EQ(call("openFile", {"2", inTmp, "2"}),
              Statements{intCallback(kMgr + "cbOpenFile", 2, 2, 1)});
    EXPECT_FALSE(pathExists(inBundle));
    EXPECT_FALSE(pathExists(inTmp));
    // Other creating modes work anywhere the page names.
    EXPECT_EQ(call("createFile", {"3", inTmp}),
              Statements{intCallback(kMgr + "cbCreateFile", 3, 2, 0)});
    EXPECT_TRUE(pathExists(inTmp));
}

TEST_F(FileMgrTest, FilePathIsTheTailAfterDocumentsOrAppOrTheWholePath) {
    std::string inBundle = harness.platform().bundle() + "/widget/data.txt";
    writeFile(inBundle, "x");
    ASSERT_EQ(call("createFile", {"1", docs + "/notes/a.txt"}).size(), 1u);
    ASSERT_EQ(call("openFile", {"2", inBundle, "1"}).size(), 1u);
    ASSERT_EQ(call("createFile", {"3", home + "/tmp/t.txt"}).size(), 1u);
    // The tail keeps its leading slash. Object 1 loses everything up to and including Documents,
    // object 2 everything up to the bundle folder, and object 3 lies under neither, so its path
    // comes back whole.
    EXPECT_EQ(call("getFilePath", {"1"}),
              Statements{textCallback(kMgr + "cbGetFilePath", 1, 0, "/notes/a.txt")});
    EXPECT_EQ(call("getFilePath", {"2"}),
              Statements{textCallback(kMgr + "cbGetFilePath", 2, 0, "/widget/data.txt")});
    EXPECT_EQ(call("getFilePath", {"3"}),
              Statements{textCallback(kMgr + "cbGetFilePath", 3, 0, home + "/tmp/t.txt")});
    // This command takes a path instead of an id, so it needs no open object and answers under
    // operation id 0.
    EXPECT_EQ(call("getFileRealPath", {docs + "/notes/a.txt"}),
              Statements{textCallback(kMgr + "cbGetFileRealPath", 0, 0, docs + "/notes/a.txt")});
}

TEST_F(FileMgrTest, IdsAreTheTextsThePagePassed) {
    writeFile(docs + "/a.txt", "a");
    writeFile(docs + "/b.txt", "b");
    EXPECT_EQ(call("openFile", {"7", docs + "/a.txt", "1"}),
              Statements{intCallback(kMgr + "cbOpenFile", 7, 2, 0)});
    // An id in use fails and keeps its object.
    EXPECT_EQ(call("openFile", {"7", docs + "/b.txt", "1"}),
              Statements{intCallback(kMgr + "cbOpenFile", 7, 2, 1)});
    // Files and folders share one set of ids, so a folder cannot take the id of an open file.
    EXPECT_EQ(call("createDir", {"7", docs + "/d"}),
              Statements{intCallback(kMgr + "cbCreateDir", 7, 2, 1)});
    EXPECT_EQ(call("openDir", {"7", docs + "/d"}),
              Statements{intCallback(kMgr + "cbOpenDir", 7, 2, 1)});
    // The id is refused before the disk is touched; otherwise either of the two folder commands
    // would have made this folder.
    EXPECT_FALSE(pathExists(docs + "/d"));
    // "07" is another object that answers as 7.
    EXPECT_EQ(call("openFile", {"07", docs + "/b.txt", "1"}),
              Statements{intCallback(kMgr + "cbOpenFile", 7, 2, 0)});
    // Both objects answer as 7, so only their contents show that "7" and "07" are kept apart.
    EXPECT_EQ(readText("readFile", {"7", "-1"}), "a");
    EXPECT_EQ(readText("readFile", {"07", "-1"}), "b");
    // Once closed, the id is free again.
    EXPECT_TRUE(call("closeFile", {"7"}).empty());
    EXPECT_EQ(call("openFile", {"7", docs + "/b.txt", "1"}),
              Statements{intCallback(kMgr + "cbOpenFile", 7, 2, 0)});
}

TEST_F(FileMgrTest, FoldersAreOpenedOrCreatedWithTheirParents) {
    // Opening a missing folder creates it, parents included, and creating one that exists also
    // answers 0. Neither command reports which of the two happened.
    EXPECT_EQ(call("openDir", {"1", docs + "/x/y/z"}),
              Statements{intCallback(kMgr + "cbOpenDir", 1, 2, 0)});
    EXPECT_EQ(call("createDir", {"2", docs + "/x"}),
              Statements{intCallback(kMgr + "cbCreateDir", 2, 2, 0)});
    EXPECT_EQ(g_file_test((docs + "/x/y/z").c_str(), G_FILE_TEST_IS_DIR), TRUE);
    // Type 1 is a folder and 0 a file. The callback is spelled ById although the command ends in
    // ByID, so the name cannot be derived from the command; cbDeleteFileByID keeps the capitals.
    EXPECT_EQ(call("getFileTypeByID", {"1"}),
              Statements{intCallback(kMgr + "cbGetFileTypeById", 1, 2, 1)});
    EXPECT_EQ(call("getFileTypeByPath", {docs + "/x"}),
              Statements{intCallback(kMgr + "cbGetFileTypeByPath", 0, 2, 1)});
}

TEST_F(FileMgrTest, WriteModes) {
    struct Case {
        std::string mode;
        std::string expected;
    };
    const Case cases[] = {
        {"1", "oldnew"}, {" 1 ", "oldnew"}, {"\t1\t", "oldnew"}, {"0", "new"},
        {"", "new"},     {"2", "new"},      {"11", "new"},       {"1x", "new"},
    };
    std::string path = docs + "/w.txt";
    ASSERT_EQ(call("createFile", {"1", path}).size(), 1u);
    for (const Case& c : cases) {
        writeFile(path, "old");
        EXPECT_TRUE(call("writeFile", {"1", c.mode, "new"}).empty());
        EXPECT_EQ(readFile(path), c.expected) << "mode '" << c.mode << "'";
    }
    // Writing replaces the whole of a longer content, also with nothing.
    for (const std::string& shorter : {std::string("new"), std::string()}) {
        writeFile(path, "an old content longer than the new one");
        EXPECT_TRUE(call("writeFile", {"1", "0", shorter}).empty());
        EXPECT_EQ(readFile(path), shorter);
    }
    // Text is written as UTF-8, exactly.
    call("writeFile", {"1", "0", "中'\n\\"});
    EXPECT_EQ(readFile(path), "中'\n\\");
    // A file that has gone is not brought back by writing.
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_TRUE(call("writeFile", {"1", "0", "again"}).empty());
    EXPECT_FALSE(pathExists(path));
}

TEST_F(FileMgrTest, ReadLengths) {
    std::string path = docs + "/r.txt";
    writeFile(path, "0123456789");
    ASSERT_EQ(call("openFile", {"1", path, "1"}).size(), 1u);
    struct Case {
        std::string len;
        std::string expected;
    };
    // A negative length reads the whole file and a length beyond the end is cut to it. Zero and a
    // text that is not a number both give an empty text, which is a successful read and not the
    // "(null)" of a failed one.
    const Case cases[] = {
        {"-1", "0123456789"},
        {"10", "0123456789"},
        {"500", "0123456789"},
        {"-7", "0123456789"},
        {"5", "01234"},
        {"1", "0"},
        {"0", ""},
        {"abc", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readText("readFile", {"1", c.len}), c.expected) << "len " << c.len;
    }
    // Carriage returns, line feeds and NULs are left out; quotes reach the page intact.
    writeFile(path, std::string("it's\r\n\0x", 8));
    EXPECT_EQ(readText("readFile", {"1", "-1"}), "it\\'sx");
    // Bytes that are not UTF-8 give no text.
    writeFile(path, "ok\xff\xfe");
    EXPECT_EQ(readText("readFile", {"1", "-1"}), "(null)");
    // The first two bytes are valid on their own, so only the bytes actually read are checked as
    // UTF-8.
    EXPECT_EQ(readText("readFile", {"1", "2"}), "ok");
    // A file that has gone gives no text.
    unlink(path.c_str());
    EXPECT_EQ(readText("readFile", {"1", "-1"}), "(null)");
}

TEST_F(FileMgrTest, TheReaderTurnsLineBreaksIntoHtml) {
    writeFile(docs + "/it.txt", "it's\r\n");
    ASSERT_EQ(call("openFile", {"1", docs + "/it.txt", "1"}).size(), 1u);
    // The pair of carriage return and line feed becomes one break tag and two non-breaking spaces,
    // where readFile would drop it. The quote is escaped as usual.
    EXPECT_EQ(readText("readNext", {"1", "100"}), "it\\'s<br/>&nbsp;&nbsp;");
}

TEST_F(FileMgrTest, PagingReaderWorkedExample) {
    std::string text;
    // The pattern repeats after 26 letters and 300 is not a multiple of 26, so the chunk at 0
    // starts with "a" and the one at 300 with "o"; a wrong offset shows in the text.
    for (int i = 0; i < 1000; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    writeFile(docs + "/book.txt", text);
    ASSERT_EQ(call("openFile", {"1", docs + "/book.txt", "1"}).size(), 1u);
    EXPECT_EQ(readerOffset("1"), 0);
    EXPECT_EQ(readText("readNext", {"1", "300"}), text.substr(0, 300));
    EXPECT_EQ(readerOffset("1"), 300);
    EXPECT_EQ(readText("readNext", {"1", "300"}), text.substr(300, 300));
    EXPECT_EQ(readerOffset("1"), 600);
    // The offset marks the end of the chunk last shown. From 600 the reader goes back two chunks
    // to 0, reads 300 bytes and leaves the offset at 300, so the page sees the chunk before the
    // current one.
    EXPECT_EQ(readText("readPre", {"1", "300"}), text.substr(0, 300));
    EXPECT_EQ(readerOffset("1"), 300);
    // 99 percent of 1000 is 990, so only 10 of the 100 bytes asked for remain, and the offset
    // stops at 1000. From there readNext has nothing left to give.
    EXPECT_EQ(readText("readPercent", {"1", "99", "100"}), text.substr(990, 10));
    EXPECT_EQ(readerOffset("1"), 1000);
    EXPECT_EQ(readText("readNext", {"1", "300"}), "(null)");
}

TEST_F(FileMgrTest, ReaderEdges) {
    writeFile(docs + "/200.txt", std::string(197, 'x') + "END");
    ASSERT_EQ(call("openFile", {"1", docs + "/200.txt", "1"}).size(), 1u);
    // A chunk of 2 bytes or less is nothing, and nothing moves.
    EXPECT_EQ(readText("readNext", {"1", "2"}), "(null)");
    EXPECT_EQ(readerOffset("1"), 0);
    // Going back from the start gives nothing and publishes 0.
    EXPECT_EQ(readText("readPre", {"1", "50"}), "(null)");
    EXPECT_EQ(readerOffset("1"), 0);
    // Percent 99 keeps the last three bytes; 100 starts at the end; above 100 is past it;
    // a negative percent starts at the beginning.
    EXPECT_EQ(readText("readPercent", {"1", "99", "50"}), "END");
    EXPECT_EQ(readerOffset("1"), 200);
    EXPECT_EQ(readText("readPercent", {"1", "100", "50"}), "(null)");
    EXPECT_EQ(readerOffset("1"), 200);
    // 150 percent of 200 is 300. The offset is published as computed even though it lies past the
    // end and nothing was read.
    EXPECT_EQ(readText("readPercent", {"1", "150", "50"}), "(null)");
    EXPECT_EQ(readerOffset("1"), 300);
    EXPECT_EQ(readText("readPercent", {"1", "-20", "5"}), "xxxxx");
    EXPECT_EQ(readerOffset("1"), 5);
    // An empty file has nothing to read.
    writeFile(docs + "/empty.txt", "");
    ASSERT_EQ(call("openFile", {"2", docs + "/empty.txt", "1"}).size(), 1u);
    EXPECT_EQ(readText("readNext", {"2", "10"}), "(null)");
    EXPECT_EQ(readText("readPercent", {"2", "50", "10"}), "(null)");
}

// The percent position is formed at 64-bit width: 99 percent of 600 MB overflows 32 bits.
// The file is sparse, so it costs no disk space, and only the chunk is read.
TEST_F(FileMgrTest, ReaderPercentOfAVeryLargeFile) {
    std::string path = docs + "/large.txt";
    // The LL suffix makes the product 64 bits wide. The size is 629145600 bytes; times 99 that is
    // 62285414400, far above the 32-bit limit, and divided by 100 it gives 622854144. Both the
    // size and that position still fit an int, which the callbacks need.
    const off_t size = 600LL * 1024 * 1024;
    const off_t at = size * 99 / 100;
    {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Extends the file without writing data; the gap reads as NUL bytes, which the last check
        // of this test relies on.
        ASSERT_EQ(ftruncate(fd, size), 0);
        ASSERT_EQ(pwrite(fd, "marker", 6, at), 6);
        close(fd);
    }
    ASSERT_EQ(call("openFile", {"1", path, "1"}).size(), 1u);
    EXPECT_EQ(call("getFileSize", {"1"}),
              Statements{intCallback(kMgr + "cbGetFileSize", 1, 2, static_cast<int>(size))});
    EXPECT_EQ(readText("readPercent", {"1", "99", "6"}), "marker");
    EXPECT_EQ(readerOffset("1"), static_cast<int>(at + 6));
    // Back over the marker and one chunk more: the NULs there are left out of the text.
    EXPECT_EQ(readText("readPre", {"1", "6"}), "");
    EXPECT_EQ(readerOffset("1"), static_cast<int>(at));
}

TEST_F(FileMgrTest, ErrorsAndFailureValuesOfUnknownIds) {
    const std::string invalid = "参数错误";
    struct Case {
        std::string method;
        std::vector<std::string> args;
        std::string expected;
    };
    // No object is open, so id 5 is unknown throughout. The type and existence queries report
    // their error under operation id 0, the next six under 5, and the rest answer through their
    // own callback with the value 1. readPre sends that 1 with data type 0, where the others use
    // 2.
    const std::vector<Case> cases = {
        {"getFileTypeByID", {"5"}, errorStatement(0, 1090701, invalid)},
        {"isFileExistByID", {"5"}, errorStatement(0, 1090901, invalid)},
        {"seekFile", {"5", "3"}, errorStatement(5, 1091101, invalid)},
        {"seekBeginOfFile", {"5"}, errorStatement(5, 1091201, invalid)},
        {"seekEndOfFile", {"5"}, errorStatement(5, 1091301, invalid)},
        {"writeFile", {"5", "0", "x"}, errorStatement(5, 1091401, invalid)},
        {"getFileSize", {"5"}, errorStatement(5, 1091601, invalid)},
        {"getReaderOffset", {"5"}, errorStatement(5, 1091901, invalid)},
        {"readFile", {"5", "-1"}, intCallback(kMgr + "cbReadFile", 5, 2, 1)},
        {"getFilePath", {"5"}, intCallback(kMgr + "cbGetFilePath", 5, 2, 1)},
        {"deleteFileByID", {"5"}, intCallback(kMgr + "cbDeleteFileByID", 5, 2, 1)},
        {"readNext", {"5", "10"}, intCallback(kMgr + "cbReadNext", 5, 2, 1)},
        {"readPercent", {"5", "10", "10"}, intCallback(kMgr + "cbReadPercent", 5, 2, 1)},
        {"readPre", {"5", "10"}, intCallback(kMgr + "cbReadPre", 5, 0, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.method, c.args), Statements{c.expected}) << c.method;
    }
    // Closing with nothing open says nothing; with something else open it is a fault.
    EXPECT_TRUE(call("closeFile", {"5"}).empty());
    // The open object changes the answer: closing the same unknown id 5 was silent a moment ago
    // and now reports an error.
    ASSERT_EQ(call("createFile", {"1", docs + "/c.txt"}).size(), 1u);
    EXPECT_EQ(call("closeFile", {"5"}), Statements{errorStatement(5, 1091801, invalid)});
    // A command short of arguments does not run.
    EXPECT_TRUE(call("openFile", {"9", docs + "/c.txt"}).empty());
}

// Every argument but the picker's root is required: a command one argument short runs
// nothing, neither on an open file nor as a fault about an unknown id. An empty number is
// present and reads as 0.
TEST_F(FileMgrTest, CommandsShortOfAnArgumentRunNothing) {
    writeFile(docs + "/s.txt", "short");
    ASSERT_EQ(call("openFile", {"1", docs + "/s.txt", "3"}).size(), 1u);
    struct Case {
        std::string method;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {"createFile", {"2"}},
        {"createDir", {"2"}},
        {"openFile", {"2", docs + "/n.txt"}},
        {"openDir", {"2"}},
        {"deleteFileByPath", {}},
        {"deleteFileByID", {}},
        {"getFileTypeByPath", {}},
        {"isFileExistByPath", {}},
        {"isFileExistByID", {}},
        {"getFileTypeByID", {}},
        {"seekFile", {"1"}},
        {"seekBeginOfFile", {}},
        {"seekEndOfFile", {}},
        {"writeFile", {"1", "0"}},
        {"readFile", {"1"}},
        {"getFileSize", {}},
        {"getFilePath", {}},
        {"closeFile", {}},
        {"getReaderOffset", {}},
        {"readPercent", {"1", "50"}},
        {"readNext", {"1"}},
        {"readPre", {"1"}},
        {"getFileRealPath", {}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(call(c.method, c.args).empty()) << c.method;
    }
    EXPECT_EQ(readFile(docs + "/s.txt"), "short");
    EXPECT_FALSE(pathExists(docs + "/n.txt"));
    EXPECT_EQ(call("getFilePath", {"1"}),
              Statements{textCallback(kMgr + "cbGetFilePath", 1, 0, "/s.txt")});
    EXPECT_EQ(readerOffset("1"), 0);
    EXPECT_EQ(readText("readFile", {"1", ""}), "");
    EXPECT_EQ(call("openFile", {"3", docs + "/s.txt", ""}),
              Statements{intCallback(kMgr + "cbOpenFile", 3, 2, 1)});
}

TEST_F(FileMgrTest, ExistenceAndTypeQueries) {
    writeFile(docs + "/q.txt", "q");
    // Here 1 means the file exists and 0 that it does not, the reverse of the open and delete
    // answers, where 0 is success.
    EXPECT_EQ(call("isFileExistByPath", {docs + "/q.txt"}),
              Statements{intCallback(kMgr + "cbIsFileExistByPath", 0, 2, 1)});
    EXPECT_EQ(call("isFileExistByPath", {docs + "/none"}),
              Statements{intCallback(kMgr + "cbIsFileExistByPath", 0, 2, 0)});
    EXPECT_EQ(call("getFileTypeByPath", {docs + "/q.txt"}),
              Statements{intCallback(kMgr + "cbGetFileTypeByPath", 0, 2, 0)});
    // By path, a missing file gets no statement at all; by id, further down, it gets an error.
    EXPECT_TRUE(call("getFileTypeByPath", {docs + "/none"}).empty());

    // A name holding "%" names that file, not another.
    writeFile(docs + "/a%20b.txt", "p");
    // The plug-in decodes the path once, so %2520 becomes %20 and matches the file written above.
    // Decoding twice would look for a name with a space and fail, because mode 1 does not create
    // files.
    ASSERT_EQ(call("openFile", {"1", docs + "/a%2520b.txt", "1"}),
              Statements{intCallback(kMgr + "cbOpenFile", 1, 2, 0)});
    EXPECT_EQ(call("isFileExistByID", {"1"}),
              Statements{intCallback(kMgr + "cbIsFileExistById", 1, 2, 1)});
    EXPECT_EQ(call("getFileTypeByID", {"1"}),
              Statements{intCallback(kMgr + "cbGetFileTypeById", 1, 2, 0)});
    EXPECT_EQ(call("getFileSize", {"1"}), Statements{intCallback(kMgr + "cbGetFileSize", 1, 2, 1)});
    // Removes the file behind the plug-in's back. The object stays registered, and the three
    // queries differ: existence answers 0, type reports an error and size answers 0.
    unlink((docs + "/a%20b.txt").c_str());
    EXPECT_EQ(call("isFileExistByID", {"1"}),
              Statements{intCallback(kMgr + "cbIsFileExistById", 1, 2, 0)});
    EXPECT_EQ(call("getFileTypeByID", {"1"}), Statements{errorStatement(0, 1090702, "文件不存在")});
    EXPECT_EQ(call("getFileSize", {"1"}), Statements{intCallback(kMgr + "cbGetFileSize", 1, 2, 0)});
}

TEST_F(FileMgrTest, DeletingRemovesOnlyWhatThePageNamed) {
    std::string outside = home + "/tmp/outside";
    writeFile(outside + "/precious.txt", "keep");
    writeFile(docs + "/del/a/b.txt", "b");
    // One link lies inside the folder to be deleted and the other is itself the path to be
    // deleted, so both ways of reaching the outside folder are tried.
    ASSERT_EQ(symlink(outside.c_str(), (docs + "/del/a/link").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (docs + "/dirlink").c_str()), 0);

    EXPECT_EQ(call("deleteFileByPath", {docs + "/del"}),
              Statements{intCallback(kMgr + "cbDeleteFileByPath", 0, 2, 0)});
    EXPECT_FALSE(pathExists(docs + "/del"));
    // A link is removed itself, never what it leads to.
    EXPECT_EQ(call("deleteFileByPath", {docs + "/dirlink"}),
              Statements{intCallback(kMgr + "cbDeleteFileByPath", 0, 2, 0)});
    // Checked after both deletions; following either link would have removed this file.
    EXPECT_EQ(readFile(outside + "/precious.txt"), "keep");
    // The folder is already gone, and deleting something missing answers 1.
    EXPECT_EQ(call("deleteFileByPath", {docs + "/del"}),
              Statements{intCallback(kMgr + "cbDeleteFileByPath", 0, 2, 1)});

    ASSERT_EQ(call("createFile", {"3", docs + "/gone.txt"}).size(), 1u);
    // Deleting by id removes the file and also frees the id, so no closeFile is needed afterwards.
    EXPECT_EQ(call("deleteFileByID", {"3"}),
              Statements{intCallback(kMgr + "cbDeleteFileByID", 3, 2, 0)});
    EXPECT_FALSE(pathExists(docs + "/gone.txt"));
    // The object went with its file.
    EXPECT_EQ(call("getFilePath", {"3"}), Statements{intCallback(kMgr + "cbGetFilePath", 3, 2, 1)});
}

TEST_F(FileMgrTest, WebAddressesAreNotFiles) {
    // Mode 3 would create a missing file, so the failure comes from the address and not from the
    // file being absent.
    EXPECT_EQ(call("openFile", {"1", "http://example.com/a.txt", "3"}),
              Statements{intCallback(kMgr + "cbOpenFile", 1, 2, 1)});
    // Decodes to a single byte that is not valid UTF-8, so it names no file and the deletion
    // answers 1.
    EXPECT_EQ(call("deleteFileByPath", {"%FF"}),
              Statements{intCallback(kMgr + "cbDeleteFileByPath", 0, 2, 1)});
}

TEST_F(FileMgrTest, ANewPageClosesTheFilesOfTheOldOne) {
    writeFile(docs + "/p.txt", "p");
    ASSERT_EQ(call("openFile", {"1", docs + "/p.txt", "1"}).size(), 1u);
    // Stands for the view moving to a new page. The plug-in forgets object 1, so the next command
    // meets an unknown id, while the file on disk keeps its content.
    harness.view().notifyPageCommit();
    EXPECT_EQ(call("getFilePath", {"1"}), Statements{intCallback(kMgr + "cbGetFilePath", 1, 2, 1)});
    EXPECT_EQ(readFile(docs + "/p.txt"), "p");
}

}  // namespace
}  // namespace tessera
