// The HTTP plug-ins in the real runner against the loopback server: a page makes a GET,
// a multipart POST with a file it wrote, a download and an upload of what it downloaded,
// and reports what its callbacks heard.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "RunnerProcess.h"
#include "TestFiles.h"
#include "doubles/LoopbackHttpServer.h"

namespace tessera {
namespace {

TEST(NetworkE2E, APageGetsPostsDownloadsAndUploads) {
    testing::LoopbackHttpServer server;
    std::string book(200000, '\0');
    for (size_t i = 0; i < book.size(); ++i) {
        book[i] = static_cast<char>((i * 31 + 7) % 251);
    }
    server.serve("/book.bin", book);

    RunnerProcess runner({testBundle("network"), "--trace-bridge"});
    ASSERT_TRUE(runner.started());
    std::string data = runner.home() + "/Documents/apps/testnetwork";
    testing::writeFile(data + "/server.txt", server.url(""));

    ASSERT_TRUE(runner.waitForLine("\"network server known\""));
    EXPECT_TRUE(runner.waitForLine("\"network get 1 GET q=it%27s\""));
    EXPECT_TRUE(runner.waitForLine("\"network post 1 a title note.txt 12\""));
    EXPECT_TRUE(runner.waitForLine("\"network downloader 0\""));
    EXPECT_TRUE(runner.waitForLine("\"network download 1 200000 100 with progress\""));
    EXPECT_EQ(testing::readFile(data + "/books/book.bin"), book);
    EXPECT_TRUE(runner.waitForLine("\"network uploader 0\""));
    EXPECT_TRUE(runner.waitForLine("\"network upload 1 200000 book.bin 200000\""));
    if (HasFailure()) {
        // What the page did, without the statements that carry whole bodies.
        for (const std::string& line : runner.lines()) {
            if (line.size() < 400) {
                std::printf("runner: %s\n", line.c_str());
            }
        }
    }
}

}  // namespace
}  // namespace tessera
