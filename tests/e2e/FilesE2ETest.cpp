// The real runner confines what a page's file calls reach: a page reads a file beside it
// by a relative path (also when the bundle's and the home's folder names hold a space or
// a Chinese character), and cannot delete a file outside the application's folders by any
// path form.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "ScreenControl.h"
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

// The file picker is a modal screen the automation lists and drives: up a folder, down
// again and a file chosen, which the page then gets.
TEST(FilesE2E, TheFilePickerIsDrivenLikeAUser) {
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    RunnerProcess runner({testBundle("explorer"), "--trace-bridge"},
                         {{"TESSERA_DIALOG_CONTROL", socketPath}});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine(R"("picker open")"));
    testing::ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());

    // A folder entered is drawn on the next turn of the loop: wait for the screen's text.
    auto screenOnce = [&](const std::string& start) {
        for (int i = 0; i < 50; ++i) {
            std::vector<std::string> screens = control.list();
            if (screens.size() == 1 && screens[0].starts_with(start)) {
                return screens[0];
            }
            g_usleep(100 * 1000);
        }
        std::vector<std::string> screens = control.list();
        return screens.empty() ? std::string("<none>") : screens.back();
    };
    // The picker opens on the widget's data folder. Folders shown empty are not entered,
    // so the file written now is reached by going up and down again.
    const std::string data = runner.home() + "/Documents/apps/testexplorer";
    const std::string top =
        "\t/Documents/apps/testexplorer\t返回\t取消\taudio\tmyspace\tphoto\tvideo";
    EXPECT_EQ(screenOnce("\t/Documents/apps/testexplorer\t"), top);
    testing::writeFile(data + "/photo/a b.txt", "chosen by the user");
    EXPECT_EQ(control.command("press 返回"), "ok");
    EXPECT_EQ(screenOnce("\t/Documents/apps\t"), "\t/Documents/apps\t返回\t取消\ttestexplorer");
    EXPECT_EQ(control.command("press testexplorer"), "ok");
    EXPECT_EQ(screenOnce("\t/Documents/apps/testexplorer\t"), top);
    EXPECT_EQ(control.command("press photo"), "ok");
    EXPECT_EQ(screenOnce("\t/Documents/apps/testexplorer/photo"),
              "\t/Documents/apps/testexplorer/photo\t返回\t取消\ta b.txt");
    EXPECT_EQ(control.command("press a b.txt"), "ok");
    ASSERT_TRUE(runner.waitForLine(R"("chosen )"));
    EXPECT_EQ(runner.loggedText("chosen", ""), data + "/photo/a b.txt");
    EXPECT_TRUE(control.list().empty());
}

}  // namespace
}  // namespace tessera
