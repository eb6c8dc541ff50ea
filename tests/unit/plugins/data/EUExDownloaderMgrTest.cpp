/*
 * Drives the downloader plug-in through its page-facing methods against a local HTTP server and
 * checks three things: the onStatus statements sent to the page, the files on disk and the request
 * headers. A transfer collects its bytes in a temporary part file, and the finished file then
 * appears at the save path; mode "1" resumes from a part left behind, mode "0" starts afresh.
 * Transfers advance only while the main loop runs, so tests wait on a condition or let the loop
 * run for a while. Where a response has to break the usual server behaviour, a raw peer writes it
 * by hand.
 */
#include "plugins/data/EUExDownloaderMgr.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "HttpPluginTestSupport.h"
#include "doubles/ConsoleCapture.h"
#include "doubles/RawHttpPeer.h"

namespace tessera {
namespace {

using namespace std::chrono_literals;
using testing::errorStatement;
using testing::intCallback;
using testing::pathExists;
using testing::readFile;
using testing::runLoopFor;
using testing::runLoopUntil;
using testing::writeFile;

// Status 0 is progress, 1 the successful end and 2 a failure. Unlike intCallback's statements,
// this one has no semicolon before the closing brace, so an end event can be told by its last
// characters, ",1)}" or ",2)}".
std::string onStatus(int id, int size, int percent, int status) {
    return "if(uexDownloaderMgr.onStatus!=null){uexDownloaderMgr.onStatus(" + std::to_string(id) +
           "," + std::to_string(size) + "," + std::to_string(percent) + "," +
           std::to_string(status) + ")}";
}

// The same seed gives the same bytes on each run, so files can be compared exactly. The unsigned
// multiplication wraps around by definition, and the shift skips the low bits, which repeat after
// short periods in this kind of generator.
std::string randomBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// Fixture with a server that offers book and a harness page that gathers the statements. The book
// member is initialized before the constructor's body runs, so it can be served there although it
// is declared last.
class Downloader : public testing::HttpPluginTest {
  protected:
    Downloader() : HttpPluginTest("uexDownloaderMgr") { server.serve("/book.pdf", book); }

    // Creates downloader id, downloads and waits for its end (status 1 or 2).
    void download(const std::string& id, const std::string& url, const std::string& save,
                  const std::string& mode) {
        run("createDownloader", {id});
        run("download", {id, url, save, mode});
        // The first condition also guards back(), which must not be called on an empty list. The
        // answer to createDownloader ends in ");}" and progress in ",0)}", so neither is taken for
        // the end.
        EXPECT_TRUE(runLoopUntil([&] {
            return !harness.page().statementsContaining({"onStatus(" + id + ","}).empty() &&
                   (harness.page().statements().back().ends_with(",1)}") ||
                    harness.page().statements().back().ends_with(",2)}"));
        })) << id;
    }

    // The comma after the id keeps downloader 1 from matching the events of downloader 10.
    std::vector<std::string> eventsOf(const std::string& id) {
        return harness.page().statementsContaining({"onStatus(" + id + ","});
    }

    // Where the plug-in keeps the part for this save path. Tests use it to plant a part before a
    // download or to inspect what one left behind.
    std::string temporaryFileOf(const std::string& save) {
        return downloadTemporaryPath(documents() + "/temp", save);
    }

    // A thousand bytes make the percentages easy to follow: 250 bytes are 25 percent.
    std::string book = randomBytes(1000, 7);
};

TEST_F(Downloader, IdsAndArgumentsAreChecked) {
    run("createDownloader", {"1"});
    run("createDownloader", {"1"});
    run("download", {"5", server.url("/book.pdf"), documents() + "/x", "0"});
    run("download", {"1", server.url("/book.pdf")});
    run("closeDownloader", {"5"});
    run("closeDownloader", {});
    // The second creation of id 1 answers 1 instead of 0. An unknown id and too few arguments give
    // the same fault, with one code for download and another for closeDownloader; the fault
    // carries id 0 even where the page named 5.
    EXPECT_EQ(statements(), (std::vector<std::string>{
                                intCallback("uexDownloaderMgr.cbCreateDownloader", 1, 2, 0),
                                intCallback("uexDownloaderMgr.cbCreateDownloader", 1, 2, 1),
                                errorStatement(0, 1070201, "参数错误"),
                                errorStatement(0, 1070201, "参数错误"),
                                errorStatement(0, 1070301, "参数错误"),
                                errorStatement(0, 1070301, "参数错误"),
                            }));
}

// A missing id, and a missing or empty address or save path, are faults; they leave the
// downloader its one download. A missing mode is no resuming.
TEST_F(Downloader, MissingOrEmptyArgumentsAreFaultsAndAMissingModeDoesNotResume) {
    const std::string url = server.url("/book.pdf");
    const std::string save = documents() + "/m/book.pdf";
    run("createDownloader", {"1"});
    harness.page().clearStatements();
    // The faulty calls with a full argument list ask for mode "1", so only the empty address or
    // save path can be the reason for the refusal.
    const std::vector<std::vector<std::string>> faults = {
        {}, {"1"}, {"1", url}, {"1", "", save, "1"}, {"1", url, "", "1"},
    };
    for (const std::vector<std::string>& args : faults) {
        run("download", args);
    }
    EXPECT_EQ(statements(),
              std::vector<std::string>(faults.size(), errorStatement(0, 1070201, "参数错误")));
    // A planted part of 400 bytes makes the missing mode visible: resuming would ask for a range,
    // while the checks below want no range and the full size of 1000.
    writeFile(temporaryFileOf(save), book.substr(0, 400));
    harness.page().clearStatements();
    run("download", {"1", url, save});
    ASSERT_TRUE(runLoopUntil(
        [&] { return !eventsOf("1").empty() && eventsOf("1").back().ends_with(",1)}"); }));
    EXPECT_EQ(eventsOf("1").back(), onStatus(1, 1000, 100, 1));
    EXPECT_EQ(readFile(save), book);
    auto requests = server.requestsTo("/book.pdf");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("range"), "");
}

TEST_F(Downloader, BlocksOf250GiveQuartersAndTheFileLandsInNewFolders) {
    std::string save = documents() + "/a/b/book.pdf";
    // Four blocks of 250 out of 1000 give 25, 50, 75 and 100 percent. The last block still reports
    // status 0; the end is a separate event with status 1.
    download("1", server.url("/book.pdf?piece=250&every=50"), save, "0");
    EXPECT_EQ(eventsOf("1"),
              (std::vector<std::string>{onStatus(1, 1000, 25, 0), onStatus(1, 1000, 50, 0),
                                        onStatus(1, 1000, 75, 0), onStatus(1, 1000, 100, 0),
                                        onStatus(1, 1000, 100, 1)}));
    EXPECT_EQ(readFile(save), book);
    EXPECT_FALSE(pathExists(temporaryFileOf(save)));
    auto requests = server.requestsTo("/book.pdf");
    ASSERT_EQ(requests.size(), 1u);
    // Asking for identity keeps the announced length and any later range counted in the bytes of
    // the file itself.
    EXPECT_EQ(requests[0].header("accept-encoding"), "identity");
    EXPECT_EQ(requests[0].header("range"), "");

    // A downloader downloads once.
    harness.page().clearStatements();
    run("download", {"1", server.url("/book.pdf"), save, "0"});
    // Nothing is expected to happen, so there is no condition to wait for; the loop runs a while
    // to let an unwanted second transfer show itself.
    runLoopFor(200ms);
    EXPECT_TRUE(statements().empty());
    EXPECT_EQ(server.requestsTo("/book.pdf").size(), 1u);
}

TEST_F(Downloader, WithoutLengthTheEventsCarryNoSize) {
    download("1", server.url("/book.pdf?nolength=1&piece=500&every=50"), documents() + "/book.pdf",
             "0");
    std::vector<std::string> events = eventsOf("1");
    // Two pieces of 500 and the end make three events. More are allowed, because the network may
    // split a piece.
    ASSERT_GE(events.size(), 3u);  // at least a block per piece, then the end
    EXPECT_EQ(events.back(), onStatus(1, 0, 100, 1));
    events.pop_back();
    for (const std::string& event : events) {
        EXPECT_EQ(event, onStatus(1, 0, 0, 0));
    }
    EXPECT_EQ(readFile(documents() + "/book.pdf"), book);
}

TEST_F(Downloader, ResumeAfterADropGivesTheSameBytes) {
    std::string save = documents() + "/book.pdf";
    // The connection drops after 600 of the 1000 bytes. The transfer fails, but the part keeps
    // what arrived and nothing appears at the save path.
    download("1", server.url("/book.pdf?drop=600"), save, "1");
    EXPECT_EQ(eventsOf("1").back(), onStatus(1, 0, 0, 2));
    EXPECT_FALSE(pathExists(save));
    EXPECT_EQ(readFile(temporaryFileOf(save)), book.substr(0, 600));

    download("2", server.url("/book.pdf"), save, "1");
    // The size in a resumed download's events is what this response carries, 1000 - 600 = 400, not
    // the size of the whole file.
    EXPECT_EQ(eventsOf("2").back(), onStatus(2, 400, 100, 1));
    EXPECT_EQ(readFile(save), book);
    auto resumed = server.requestsTo("/book.pdf").back();
    EXPECT_EQ(resumed.header("range"), "bytes=600-");
    // Downloader 2 has made no earlier request, so the tag was kept from the first transfer. With
    // If-Range a server sends the rest only if the resource still matches the tag, and otherwise
    // the whole body.
    EXPECT_EQ(resumed.header("if-range"), "\"v1\"");
}

// A server that ignores Range, or a resource that changed since the part was fetched,
// sends the whole body: it replaces the part instead of being appended to it.
TEST_F(Downloader, AWholeBodyOnResumeStartsTheFileAgain) {
    struct Case {
        const char* name;
        bool changeResource;
        const char* query;
    };
    // The order matters: the second case replaces the served book, and the first still expects the
    // original. The ids are joined as text, giving 10 and 11, then 20 and 21, since each
    // downloader serves only once.
    for (const Case& c : {Case{"ignores-range", false, "?norange=1"}, Case{"changed", true, ""}}) {
        SCOPED_TRACE(c.name);
        std::string save = documents() + "/" + c.name + ".bin";
        std::string id = c.changeResource ? "2" : "1";
        download(id + "0", server.url("/book.pdf?drop=300"), save, "1");
        std::string expected = book;
        if (c.changeResource) {
            expected = randomBytes(1200, 99);
            server.serve("/book.pdf", expected);
        }
        download(id + "1", server.url(std::string("/book.pdf") + c.query), save, "1");
        EXPECT_EQ(eventsOf(id + "1").back(),
                  onStatus(std::stoi(id + "1"), static_cast<int>(expected.size()), 100, 1));
        // Appending the whole body to the 300 bytes already there would give 1300 bytes in the
        // first case and 1500 in the second.
        EXPECT_EQ(readFile(save), expected);
    }
}

TEST_F(Downloader, ARefusedRangeForExactlyThePartFinishes) {
    std::string save = documents() + "/book.pdf";
    // The part already holds all 1000 bytes, so a resume asks for a range starting at the end,
    // which the server has to refuse. Because the resource's size equals the part's, that refusal
    // means the file is complete, and no progress event comes first.
    writeFile(temporaryFileOf(save), book);
    download("1", server.url("/book.pdf"), save, "1");
    EXPECT_EQ(eventsOf("1"), std::vector<std::string>{onStatus(1, 1000, 100, 1)});
    EXPECT_EQ(readFile(save), book);
}

TEST_F(Downloader, AnErrorPageLeavesTheDestinationAlone) {
    std::string save = documents() + "/keep.txt";
    writeFile(save, "mine");
    // The error page's body must reach neither the save path nor a part, or a later resume would
    // continue from it.
    download("1", server.url("/status/404"), save, "1");
    EXPECT_EQ(eventsOf("1"), std::vector<std::string>{onStatus(1, 0, 0, 2)});
    EXPECT_EQ(readFile(save), "mine");
    EXPECT_FALSE(pathExists(temporaryFileOf(save)));

    // A refused range that does not fit the part is an error too; the part goes.
    writeFile(temporaryFileOf(save), book + "more");
    // The part is now 1004 bytes against a resource of 1000, so the refused range cannot mean that
    // the file is complete.
    download("2", server.url("/book.pdf"), save, "1");
    EXPECT_EQ(eventsOf("2"), std::vector<std::string>{onStatus(2, 0, 0, 2)});
    EXPECT_EQ(readFile(save), "mine");
    EXPECT_FALSE(pathExists(temporaryFileOf(save)));
}

TEST_F(Downloader, SameNamesInTwoFoldersKeepApartAndOneFileTakesOneTransfer) {
    // The name of the part depends on the whole save path, not only on the file's own name.
    EXPECT_NE(temporaryFileOf(documents() + "/a/book.pdf"),
              temporaryFileOf(documents() + "/b/book.pdf"));
    std::string save = documents() + "/book.pdf";
    run("createDownloader", {"1"});
    // Started directly, since the download helper would wait for its end. Small pieces sent with
    // pauses keep this transfer running while downloader 2 asks for the same file.
    run("download", {"1", server.url("/book.pdf?piece=100&every=50"), save, "1"});
    download("2", server.url("/book.pdf"), save, "1");
    EXPECT_EQ(eventsOf("2"), std::vector<std::string>{onStatus(2, 0, 0, 2)});
    EXPECT_TRUE(runLoopUntil([&] {
        return !eventsOf("1").empty() && eventsOf("1").back() == onStatus(1, 1000, 100, 1);
    }));
    // The refused second download must not have touched the part that the first was still writing.
    EXPECT_EQ(readFile(save), book);
}

TEST_F(Downloader, ClosingCancelsTheTransferAndKeepsThePart) {
    std::string save = documents() + "/book.pdf";
    run("createDownloader", {"1"});
    run("download", {"1", server.url("/book.pdf?piece=250&every=100"), save, "1"});
    // Waiting for the first quarter makes sure that there is a part to keep when the downloader is
    // closed.
    ASSERT_TRUE(waitForStatement("onStatus(1,1000,25,0)"));
    run("closeDownloader", {"1"});
    harness.page().clearStatements();
    runLoopFor(400ms);
    EXPECT_TRUE(statements().empty());
    EXPECT_FALSE(pathExists(save));
    // The part stays for a resume, and is no longer held by a transfer.
    download("2", server.url("/book.pdf"), save, "1");
    // This download could not have finished while another transfer held the same save path; it
    // would have failed at once with status 2.
    EXPECT_EQ(readFile(save), book);
}

// A server that codes the body although the download asked for identity: the file is the
// bytes it sent (no 1 GiB file from 1 MB of gzip), and sizes and percents count those bytes.
TEST_F(Downloader, ACodedBodyIsWrittenAsItWasSent) {
    // Eight MiB of zeros shrink to a small fraction when packed, so unpacked and coded sizes
    // cannot be confused.
    const std::string coded = testing::gzipBytes(std::string(8u << 20, '\0'));
    testing::RawHttpPeer peer([&](const std::string&, testing::RawHttpPeer::Connection& out) {
        out.write("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                  std::to_string(coded.size()) + "\r\nConnection: close\r\n\r\n" + coded);
    });
    std::string save = documents() + "/zeros.bin";
    download("1", peer.url("/zeros"), save, "0");
    EXPECT_EQ(eventsOf("1").back(), onStatus(1, static_cast<int>(coded.size()), 100, 1));
    // Every event carries the coded size, and no percent passes 100.
    const std::string sizeField = "onStatus(1," + std::to_string(coded.size()) + ",";
    for (const std::string& event : eventsOf("1")) {
        size_t at = event.find(sizeField);
        ASSERT_NE(at, std::string::npos) << event;
        // What follows the size field starts with the percent, and stoi stops at the comma:
        // "37,0)}" reads as 37.
        EXPECT_LE(std::stoi(event.substr(at + sizeField.size())), 100) << event;
    }
    EXPECT_EQ(readFile(save), coded);
}

// Sizes are kept in 64 bits; the events' 32-bit size field shows 2147483647 from 2 GiB on,
// never a negative number, and the percent counts the whole size. A sparse part of more
// than 2 GiB that a 416 confirms whole finishes with that size; an announced 3 GiB body
// reports progress with it.
TEST_F(Downloader, SizesFrom2GiBOnStayPositive) {
    // kPart is 2147483653, which would turn negative if cut to a signed 32-bit number.
    constexpr long long kPart = (2LL << 30) + 5;
    constexpr long long kAnnounced = 3LL << 30;
    testing::RawHttpPeer peer([&](const std::string& head, testing::RawHttpPeer::Connection& out) {
        if (head.find("/whole") != std::string::npos) {
            out.write("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" +
                      std::to_string(kPart) + "\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        // Only 1 MiB of the announced 3 GiB is written, so progress stays at 0 percent and the
        // download then fails for lack of the rest.
        out.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kAnnounced) + "\r\n\r\n" +
                  std::string(1 << 20, 'x'));
    });
    std::string save = documents() + "/big.iso";
    std::string part = temporaryFileOf(save);
    writeFile(part, "");
    // truncate extends the empty file without writing data, so the test need not fill 2 GiB of
    // disk.
    ASSERT_EQ(truncate(part.c_str(), kPart), 0);
    download("1", peer.url("/whole"), save, "1");
    EXPECT_EQ(eventsOf("1"), std::vector<std::string>{onStatus(1, 2147483647, 100, 1)});
    EXPECT_EQ(std::filesystem::file_size(save), static_cast<uintmax_t>(kPart));

    download("2", peer.url("/cut"), documents() + "/cut.iso", "0");
    std::vector<std::string> events = eventsOf("2");
    ASSERT_GE(events.size(), 2u);
    EXPECT_NE(events.front().find("onStatus(2,2147483647,0,0)"), std::string::npos);
    // The failure event carries size 0, although the progress before it showed the capped size.
    EXPECT_EQ(events.back(), onStatus(2, 0, 0, 2));
}

// A download that fails for want of space drops its part, so the next one has the room,
// and says why on the console; the page hears the usual failure.
TEST_F(Downloader, AFullDiskDropsThePartAndSaysWhy) {
    std::string save = documents() + "/book.pdf";
    std::string part = temporaryFileOf(save);
    std::filesystem::create_directories(documents() + "/temp");
    // Writes to /dev/full fail as on a full disk, so a link in the part's place brings that error
    // about without filling anything. The folder is made first, because creating a link does not
    // create its parents.
    std::filesystem::create_symlink("/dev/full", part);
    testing::ConsoleCapture console;
    download("1", server.url("/book.pdf"), save, "0");
    EXPECT_EQ(eventsOf("1").back(), onStatus(1, 0, 0, 2));
    // symlink_status looks at the link itself instead of following it to the device, so this
    // checks that the part's own entry is gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(part)));
    EXPECT_EQ(console.countContaining("No space left on device"), 1u);
    // With the link removed, the same save path gets an ordinary part and the download succeeds.
    download("2", server.url("/book.pdf"), save, "0");
    EXPECT_EQ(readFile(save), book);
}

}  // namespace
}  // namespace tessera
