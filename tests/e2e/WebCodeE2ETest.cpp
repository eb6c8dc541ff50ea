// What the container gives ordinary web code, in the real runner: each application's own
// web data in its home, page dialogs on the automation socket, the bridge before the load
// event, new windows handed to the browser, and a screen that is the device's.
#include <gtest/gtest.h>

#include <glib.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RunnerProcess.h"
#include "ScreenControl.h"
#include "TestFiles.h"
#include "UrlHandlers.h"

namespace tessera {
namespace {

// What a run of the web data page found, as {local, indexed, cookie}. The page then asks
// to leave the application, and the user says yes: the runner ends as a user ends it.
nlohmann::json seenOf(RunnerProcess& runner, const std::string& socketPath) {
    EXPECT_TRUE(runner.waitForLine("\"webdata kept ")) << runner.loggedText("webdata", "failed");
    const std::string seen = runner.loggedText("webdata", "seen ");
    // The dialog is on screen once the command has been dispatched.
    EXPECT_TRUE(runner.waitForLine("\"uexTessera\",\"exit\""));
    testing::ScreenControl control(socketPath);
    EXPECT_EQ(control.command("press 退出"), "ok");
    EXPECT_EQ(runner.waitForExit(), 0);
    return nlohmann::json::parse(seen.substr(std::string("seen ").size()), nullptr, false);
}

RunnerProcess::Environment control(const std::string& socketPath) {
    return {{"TESSERA_DIALOG_CONTROL", socketPath}};
}

TEST(WebCodeE2E, EachApplicationKeepsItsOwnWebDataInItsHome) {
    testing::TempDir homes;
    const std::string homeA = homes / "a";
    const std::string homeB = homes / "b";
    const nlohmann::json nothing = {{"local", nullptr}, {"indexed", nullptr}, {"cookie", ""}};
    std::string keptByA;
    {
        RunnerProcess first({testBundle("webdata"), "--trace-bridge"}, RunnerProcess::InHome{homeA},
                            control(homes / "a.socket"));
        ASSERT_TRUE(first.started());
        EXPECT_EQ(seenOf(first, homes / "a.socket"), nothing);
        keptByA = first.loggedText("webdata", "kept ");
    }
    // Another application in another home finds none of it.
    {
        RunnerProcess other({testBundle("webdata-other"), "--trace-bridge"},
                            RunnerProcess::InHome{homeB}, control(homes / "b.socket"));
        ASSERT_TRUE(other.started());
        EXPECT_EQ(seenOf(other, homes / "b.socket"), nothing);
    }
    // The first finds its own again, in its home.
    RunnerProcess again({testBundle("webdata"), "--trace-bridge"}, RunnerProcess::InHome{homeA},
                        control(homes / "again.socket"));
    ASSERT_TRUE(again.started());
    const nlohmann::json kept =
        nlohmann::json::parse(keptByA.substr(std::string("kept ").size()), nullptr, false);
    ASSERT_TRUE(kept.is_object()) << keptByA;
    ASSERT_TRUE(kept["local"].is_string()) << keptByA;
    const nlohmann::json mine = kept["local"];
    EXPECT_EQ(
        seenOf(again, homes / "again.socket"),
        (nlohmann::json{
            {"local", mine}, {"indexed", mine}, {"cookie", "token=" + mine.get<std::string>()}}));
    EXPECT_TRUE(g_file_test((homeA + "/Library/WebKit/Data").c_str(), G_FILE_TEST_IS_DIR));
}

}  // namespace
}  // namespace tessera
