#include "plugins/data/EUExDownloaderMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HttpPluginTestSupport.h"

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

std::string onStatus(int id, int size, int percent, int status) {
    return "if(uexDownloaderMgr.onStatus!=null){uexDownloaderMgr.onStatus(" + std::to_string(id) +
           "," + std::to_string(size) + "," + std::to_string(percent) + "," +
           std::to_string(status) + ")}";
}

std::string randomBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

class Downloader : public testing::HttpPluginTest {
  protected:
    Downloader() : HttpPluginTest("uexDownloaderMgr") { server.serve("/book.pdf", book); }

    // Creates downloader id, downloads and waits for its end (status 1 or 2).
    void download(const std::string& id, const std::string& url, const std::string& save,
                  const std::string& mode) {
        run("createDownloader", {id});
        run("download", {id, url, save, mode});
        EXPECT_TRUE(runLoopUntil([&] {
            return !harness.page().statementsContaining({"onStatus(" + id + ","}).empty() &&
                   (harness.page().statements().back().ends_with(",1)}") ||
                    harness.page().statements().back().ends_with(",2)}"));
        })) << id;
    }

    std::vector<std::string> eventsOf(const std::string& id) {
        return harness.page().statementsContaining({"onStatus(" + id + ","});
    }

    std::string temporaryFileOf(const std::string& save) {
        return downloadTemporaryPath(documents() + "/temp", save);
    }

    std::string book = randomBytes(1000, 7);
};

TEST_F(Downloader, IdsAndArgumentsAreChecked) {
    run("createDownloader", {"1"});
    run("createDownloader", {"1"});
    run("download", {"5", server.url("/book.pdf"), documents() + "/x", "0"});
    run("download", {"1", server.url("/book.pdf")});
    run("closeDownloader", {"5"});
    run("closeDownloader", {});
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
    const std::vector<std::vector<std::string>> faults = {
        {}, {"1"}, {"1", url}, {"1", "", save, "1"}, {"1", url, "", "1"},
    };
    for (const std::vector<std::string>& args : faults) {
        run("download", args);
    }
    EXPECT_EQ(statements(),
              std::vector<std::string>(faults.size(), errorStatement(0, 1070201, "参数错误")));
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
    download("1", server.url("/book.pdf?piece=250&every=50"), save, "0");
    EXPECT_EQ(eventsOf("1"),
              (std::vector<std::string>{onStatus(1, 1000, 25, 0), onStatus(1, 1000, 50, 0),
                                        onStatus(1, 1000, 75, 0), onStatus(1, 1000, 100, 0),
                                        onStatus(1, 1000, 100, 1)}));
    EXPECT_EQ(readFile(save), book);
    EXPECT_FALSE(pathExists(temporaryFileOf(save)));
    auto requests = server.requestsTo("/book.pdf");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("accept-encoding"), "identity");
    EXPECT_EQ(requests[0].header("range"), "");

    // A downloader downloads once.
    harness.page().clearStatements();
    run("download", {"1", server.url("/book.pdf"), save, "0"});
    runLoopFor(200ms);
    EXPECT_TRUE(statements().empty());
    EXPECT_EQ(server.requestsTo("/book.pdf").size(), 1u);
}

TEST_F(Downloader, WithoutLengthTheEventsCarryNoSize) {
    download("1", server.url("/book.pdf?nolength=1&piece=500&every=50"), documents() + "/book.pdf",
             "0");
    std::vector<std::string> events = eventsOf("1");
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
    download("1", server.url("/book.pdf?drop=600"), save, "1");
    EXPECT_EQ(eventsOf("1").back(), onStatus(1, 0, 0, 2));
    EXPECT_FALSE(pathExists(save));
    EXPECT_EQ(readFile(temporaryFileOf(save)), book.substr(0, 600));

    download("2", server.url("/book.pdf"), save, "1");
    EXPECT_EQ(eventsOf("2").back(), onStatus(2, 400, 100, 1));
    EXPECT_EQ(readFile(save), book);
    auto resumed = server.requestsTo("/book.pdf").back();
    EXPECT_EQ(resumed.header("range"), "bytes=600-");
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
        EXPECT_EQ(readFile(save), expected);
    }
}

TEST_F(Downloader, ARefusedRangeForExactlyThePartFinishes) {
    std::string save = documents() + "/book.pdf";
    writeFile(temporaryFileOf(save), book);
    download("1", server.url("/book.pdf"), save, "1");
    EXPECT_EQ(eventsOf("1"), std::vector<std::string>{onStatus(1, 1000, 100, 1)});
    EXPECT_EQ(readFile(save), book);
}

TEST_F(Downloader, AnErrorPageLeavesTheDestinationAlone) {
    std::string save = documents() + "/keep.txt";
    writeFile(save, "mine");
    download("1", server.url("/status/404"), save, "1");
    EXPECT_EQ(eventsOf("1"), std::vector<std::string>{onStatus(1, 0, 0, 2)});
    EXPECT_EQ(readFile(save), "mine");
    EXPECT_FALSE(pathExists(temporaryFileOf(save)));

    // A refused range that does not fit the part is an error too; the part goes.
    writeFile(temporaryFileOf(save), book + "more");
    download("2", server.url("/book.pdf"), save, "1");
    EXPECT_EQ(eventsOf("2"), std::vector<std::string>{onStatus(2, 0, 0, 2)});
    EXPECT_EQ(readFile(save), "mine");
    EXPECT_FALSE(pathExists(temporaryFileOf(save)));
}

TEST_F(Downloader, SameNamesInTwoFoldersKeepApartAndOneFileTakesOneTransfer) {
    EXPECT_NE(temporaryFileOf(documents() + "/a/book.pdf"),
              temporaryFileOf(documents() + "/b/book.pdf"));
    std::string save = documents() + "/book.pdf";
    run("createDownloader", {"1"});
    run("download", {"1", server.url("/book.pdf?piece=100&every=50"), save, "1"});
    download("2", server.url("/book.pdf"), save, "1");
    EXPECT_EQ(eventsOf("2"), std::vector<std::string>{onStatus(2, 0, 0, 2)});
    EXPECT_TRUE(runLoopUntil([&] {
        return !eventsOf("1").empty() && eventsOf("1").back() == onStatus(1, 1000, 100, 1);
    }));
    EXPECT_EQ(readFile(save), book);
}

TEST_F(Downloader, ClosingCancelsTheTransferAndKeepsThePart) {
    std::string save = documents() + "/book.pdf";
    run("createDownloader", {"1"});
    run("download", {"1", server.url("/book.pdf?piece=250&every=100"), save, "1"});
    ASSERT_TRUE(waitForStatement("onStatus(1,1000,25,0)"));
    run("closeDownloader", {"1"});
    harness.page().clearStatements();
    runLoopFor(400ms);
    EXPECT_TRUE(statements().empty());
    EXPECT_FALSE(pathExists(save));
    // The part stays for a resume, and is no longer held by a transfer.
    download("2", server.url("/book.pdf"), save, "1");
    EXPECT_EQ(readFile(save), book);
}

}  // namespace
}  // namespace tessera
