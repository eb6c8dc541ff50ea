// The device plug-ins in the real runner: a page adds a contact (confirmed through the
// automation socket), finds it and picks it in the picker; a call and a text message,
// both confirmed, and a mail reach the applications the system has for tel:, sms: and
// mailto: (handlers of the test's own); khard lists the contact the page added.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <glib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "RunnerProcess.h"
#include "ScreenControl.h"
#include "TestFiles.h"
#include "UrlHandlers.h"
#include "doubles/DBusMock.h"
#include "util/GLibPtr.h"

namespace tessera {
namespace {

using testing::ScreenControl;

std::string loggedText(const RunnerProcess& runner, const std::string& start) {
    return runner.loggedText("device", start);
}

// What `khard ACTION --parsable` prints for an address book at the folder: its lines that
// hold a tab (khard says what it searched for on lines of its own), or what went wrong.
std::string khard(const std::string& folder, const std::string& action) {
    testing::TempDir config;
    testing::writeFile(config / "khard.conf",
                       "[addressbooks]\n[[contacts]]\npath = \"" + folder + "\"\n");
    // A home of its own: nothing khard may find under the user's home counts.
    testing::ProgramRun run = testing::runProgram(
        {"khard", "-c", config / "khard.conf", action, "--parsable"}, {{"HOME", config.path()}});
    if (!run.failure.empty()) {
        return "<khard did not run: " + run.failure + ">";
    }
    if (run.status != 0) {
        return "<khard failed: " + run.err + ">";
    }
    std::string lines;
    std::istringstream stream(run.out);
    for (std::string line; std::getline(stream, line);) {
        if (line.find('\t') != std::string::npos) {
            lines += line + "\n";
        }
    }
    return lines;
}

TEST(DeviceE2E, ContactsCallsMessagesAndMailGoThroughTheRealRoads) {
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    testing::UrlHandlers handlers({"tel", "sms", "mailto"});
    RunnerProcess::Environment environment = handlers.environment();
    environment.emplace_back("TESSERA_DIALOG_CONTROL", socketPath);
    // A session bus of the test's own, where no mail portal can start: the mail takes
    // the mailto: road.
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", bus.address());
    RunnerProcess runner({testBundle("device"), "--trace-bridge"}, environment);
    ASSERT_TRUE(runner.started());

    ASSERT_TRUE(runner.waitForLine("\"device fact "));
    EXPECT_EQ(loggedText(runner, "fact "), R"(fact {"touch":"1"})");

    ASSERT_TRUE(runner.waitForLine("\"device add asked\""));
    ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());
    EXPECT_EQ(control.list(), std::vector<std::string>{
                                  "提示\t应用程序需要添加联系人信息，是否确认添加？\t取消\t确定"});
    EXPECT_EQ(control.command("press 确定"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"device found "));
    EXPECT_EQ(loggedText(runner, "added "), "added 0");
    EXPECT_EQ(loggedText(runner, "found "),
              R"(found {"email":"ann@example.org","name":"Ann Lee","num":"13912345678"})");

    // The picker is a modal screen like the dialogs.
    ASSERT_TRUE(runner.waitForLine("\"device picker open\""));
    EXPECT_EQ(control.list(), std::vector<std::string>{"联系人\t\t取消\tAnn Lee"});
    EXPECT_EQ(control.command("press Nobody"),
              "error the newest screen has no button or row 'Nobody'");
    EXPECT_EQ(control.command("press Ann Lee"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"device picked "));
    EXPECT_EQ(loggedText(runner, "picked "),
              R"(picked {"email":"ann@example.org","name":"Ann Lee","num":"13912345678"})");

    // Two confirmations at once; the newest (the message) is answered first.
    ASSERT_TRUE(runner.waitForLine("\"device mail opened\""));
    EXPECT_EQ(control.list(),
              (std::vector<std::string>{"提示\t应用程序需要拨打电话,是否确定拨号?\t取消\t确定",
                                        "提示\t应用程序需要发送短信,是否确定发送?\t取消\t确定"}));
    EXPECT_EQ(control.command("press 确定"), "ok");
    EXPECT_EQ(control.command("press 确定"), "ok");
    EXPECT_TRUE(control.list().empty());
    EXPECT_EQ(handlers.waitForUris("sms", 1),
              std::vector<std::string>{"sms:13912345678?body=hi%20there"});
    EXPECT_EQ(handlers.waitForUris("tel", 1), std::vector<std::string>{"tel:10086"});
    EXPECT_EQ(handlers.waitForUris("mailto", 1),
              std::vector<std::string>{"mailto:a@example.org?subject=Hi&body=Body"});

    // The folder is a vdir: one UID.vcf file per person, a vCard that khard, an address
    // book of its own, lists with its name, number and address and their kinds.
    const std::string contacts = runner.home() + "/Library/Contacts";
    std::vector<std::string> files;
    for (const auto& item : std::filesystem::directory_iterator(contacts)) {
        files.push_back(item.path().filename().string());
    }
    ASSERT_EQ(files.size(), 1u);
    const std::string uid = "urn:uuid:" + files[0].substr(0, files[0].size() - 4);
    EXPECT_EQ(khard(contacts, "list"), uid + "\tAnn Lee\tcontacts\n");
    EXPECT_EQ(khard(contacts, "phone"), "13912345678\tAnn Lee\tmain-number\n");
    EXPECT_EQ(khard(contacts, "email"), "ann@example.org\tAnn Lee\tother\n");
}

}  // namespace
}  // namespace tessera
