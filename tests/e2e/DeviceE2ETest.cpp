// The device plug-ins in the real runner: a page adds a contact (confirmed through the
// automation socket), finds it and picks it in the picker; a call and a text message,
// both confirmed, and a mail reach the applications the system has for tel:, sms: and
// mailto: (handlers of the test's own); the contacts folder is a vdir other tools read.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <glib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "KeptEnvironment.h"
#include "RunnerProcess.h"
#include "ScreenControl.h"
#include "TestFiles.h"
#include "UrlHandlers.h"
#include "plugins/device/VCard.h"

namespace tessera {
namespace {

using testing::ScreenControl;

std::string loggedText(const RunnerProcess& runner, const std::string& start) {
    return runner.loggedText("device", start);
}

TEST(DeviceE2E, ContactsCallsMessagesAndMailGoThroughTheRealRoads) {
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    testing::UrlHandlers handlers({"tel", "sms", "mailto"});
    RunnerProcess::Environment environment = handlers.environment();
    environment.emplace_back("TESSERA_DIALOG_CONTROL", socketPath);
    // A session bus of the test's own, where no mail portal can start: the mail takes
    // the mailto: road.
    testing::KeptEnvironment kept({"DISPLAY", "DBUS_SESSION_BUS_ADDRESS"});
    GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus);
    kept.restore();
    environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", g_test_dbus_get_bus_address(bus));
    struct BusDown {
        GTestDBus* bus;
        ~BusDown() {
            g_test_dbus_down(bus);
            g_object_unref(bus);
        }
    } busDown{bus};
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

    // The folder is a vdir: one UID.vcf file per person, a vCard 4.0 that another reader
    // takes (ours stands in for khard here: it reads cards written anywhere).
    const std::string contacts = runner.home() + "/Library/Contacts";
    std::vector<std::string> files;
    for (const auto& item : std::filesystem::directory_iterator(contacts)) {
        files.push_back(item.path().filename().string());
    }
    ASSERT_EQ(files.size(), 1u);
    const std::string bytes = testing::readFile(contacts + "/" + files[0]);
    auto cards = parseVCards(bytes);
    ASSERT_TRUE(cards) << cards.error();
    EXPECT_EQ(cards.value()[0].firstText("FN"), "Ann Lee");
    EXPECT_EQ(cards.value()[0].firstText("VERSION"), "4.0");
    EXPECT_EQ("urn:uuid:" + files[0].substr(0, files[0].size() - 4),
              cards.value()[0].firstText("UID"));
}

}  // namespace
}  // namespace tessera
