// The real runner confines what a page's file calls reach: a page reads a file beside it
// by a relative path (also when the bundle's and the home's folder names hold a space or
// a Chinese character), and cannot delete a file outside the application's folders by any
// path form.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>

#include "RunnerProcess.h"
#include "TestFiles.h"

namespace tessera {
namespace {

TEST(FilesE2E, APageReadsBesideItselfAndCannotDeleteOutside) {
    RunnerProcess runner({testBundle("files"), "--trace-bridge"});
    ASSERT_TRUE(runner.started());
    // Beside the home, where no page may write.
    const std::string outside = runner.home() + "-outside.txt";
    testing::writeFile(outside, "keep me");

    EXPECT_TRUE(runner.waitForLine(R"("open 0")"));
    EXPECT_TRUE(runner.waitForLine(R"("read beside the page")"));

    for (const char* form : {"file", "wgt", "home"}) {
        EXPECT_TRUE(runner.waitForLine(std::string(R"("delete )") + form + R"( 1")")) << form;
    }
    // Refused by the confinement (not merely missing), one console line each.
    EXPECT_TRUE(runner.waitForLines("uexFileMgr.deleteFileByPath: the path leads outside", 3));
    EXPECT_EQ(testing::readFile(outside), "keep me");
    g_remove(outside.c_str());
}

}  // namespace
}  // namespace tessera
