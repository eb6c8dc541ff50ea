// The showcase's Device page in the real runner, its buttons pressed one after the other
// by a script loaded into the page (tests/fixtures/showcase-device): the facts, with
// NetworkManager mocked on the runner's system bus and a gpsd port on loopback; a
// vibration, whose pulses feedbackd (mocked on its session bus) counts; a call, a dial, a
// message and a mail, whose addresses handlers of the test's own record; a contact added,
// found, picked, changed and deleted. The confirmations and the picker are answered
// through the automation socket.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RunnerOnFailure.h"
#include "RunnerProcess.h"
#include "ScreenControl.h"
#include "TestFiles.h"
#include "UrlHandlers.h"
#include "doubles/DBusMock.h"
#include "util/GLibPtr.h"

namespace tessera {
namespace {

using testing::DBusMock;
using testing::PrivateBus;
using testing::ScreenControl;

TEST(ShowcaseDeviceE2E, TheButtonsOfTheDevicePageReachTheSystem) {
    PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    // Wi-Fi up, and the modem up and carrying the default route.
    DBusMock networkManager =
        DBusMock::networkManager(bus, "gsm", {{"802-11-wireless", 2}, {"gsm", 2}});
    ASSERT_TRUE(networkManager.running()) << networkManager.error();
    DBusMock feedbackd = DBusMock::feedbackd(bus);
    ASSERT_TRUE(feedbackd.running()) << feedbackd.error();
    // A location source that answers: a port that takes connections.
    GRefPtr<GSocketListener> gpsd = adoptGRef(g_socket_listener_new());
    guint16 gpsdPort = g_socket_listener_add_any_inet_port(gpsd.get(), nullptr, nullptr);
    ASSERT_NE(gpsdPort, 0);
    testing::TempDir folder;
    testing::writeFile(
        folder / "settings.json",
        nlohmann::json{{"gpsd.address", "127.0.0.1:" + std::to_string(gpsdPort)}}.dump());

    testing::UrlHandlers handlers({"tel", "sms", "mailto"});
    RunnerProcess::Environment environment = handlers.environment();
    const std::string socketPath = folder / "screens";
    environment.emplace_back("TESSERA_DIALOG_CONTROL", socketPath);
    // One bus is the runner's session bus (feedbackd; no mail portal, so the mail takes the
    // mailto: road) and its system bus (NetworkManager).
    environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", bus.address());
    environment.emplace_back("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    RunnerProcess runner(
        {testBundle("showcase-device"), "--settings", folder / "settings.json", "--trace-bridge"},
        environment);
    ASSERT_TRUE(runner.started());
    testing::RunnerOnFailure showRunner(runner);
    ASSERT_TRUE(runner.waitForLine("\"showcase driving\""));

    // Two seconds of vibration: a pulse every half second, the first after half a second,
    // each one feedback event. A vibration stopped at once gives none.
    ASSERT_TRUE(runner.waitForLine("\"showcase vibrated\""));
    const std::vector<std::string> pulses = feedbackd.feedbackEvents();
    EXPECT_GE(pulses.size(), 2u);
    EXPECT_LE(pulses.size(), 4u);
    for (const std::string& pulse : pulses) {
        EXPECT_EQ(pulse, "org.tessera.showcase message-new-instant quiet");
    }
    ASSERT_TRUE(runner.waitForLine("\"showcase stopped\""));
    EXPECT_EQ(feedbackd.feedbackEvents().size(), pulses.size());

    // Three confirmations, oldest first; each "确定" answers the newest.
    ASSERT_TRUE(runner.waitForLine("\"showcase asked\""));
    ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());
    EXPECT_EQ(control.list(), (std::vector<std::string>{
                                  "提示\t应用程序需要添加联系人信息，是否确认添加？\t取消\t确定",
                                  "提示\t应用程序需要拨打电话,是否确定拨号?\t取消\t确定",
                                  "提示\t应用程序需要发送短信,是否确定发送?\t取消\t确定"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(control.command("press 确定"), "ok");
    }
    // The dial goes at once, the call once confirmed.
    EXPECT_EQ(handlers.waitForUris("tel", 2),
              (std::vector<std::string>{"tel:13912345678", "tel:13912345678"}));
    EXPECT_EQ(
        handlers.waitForUris("sms", 1),
        std::vector<std::string>{"sms:13912345678?body=Hello%20from%20the%20Tessera%20showcase"});
    EXPECT_EQ(handlers.waitForUris("mailto", 1),
              std::vector<std::string>{"mailto:someone@example.org?subject=From%20the%20showcase&"
                                       "body=Hello%20from%20Tessera."});

    ASSERT_TRUE(runner.waitForLine("\"showcase picker asked\""));
    EXPECT_EQ(control.list(), std::vector<std::string>{"联系人\t\t取消\tAnn Lee"});
    EXPECT_EQ(control.command("press Ann Lee"), "ok");

    // The contact changed, found with its new address, and deleted.
    ASSERT_TRUE(runner.waitForLine("\"showcase modify asked\""));
    EXPECT_EQ(control.list(), std::vector<std::string>{
                                  "提示\t应用程序需要修改联系人信息，是否确认修改？\t取消\t确定"});
    EXPECT_EQ(control.command("press 确定"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"showcase delete asked\""));
    EXPECT_EQ(control.list(), std::vector<std::string>{
                                  "提示\t应用程序需要删除联系人信息，是否确认删除？\t取消\t确定"});
    EXPECT_EQ(control.command("press 确定"), "ok");

    // What the page shows in its results, oldest first.
    ASSERT_TRUE(runner.waitForLine("\"showcase shown "));
    auto shown =
        nlohmann::json::parse(runner.loggedText("showcase", "shown ").substr(6), nullptr, false);
    ASSERT_TRUE(shown.is_array());
    std::map<std::string, std::string> facts;
    std::vector<std::string> others;
    for (const auto& line : shown) {
        const std::string text = line.get<std::string>();
        if (text.rfind("fact: ", 0) != 0) {
            others.push_back(text);
            continue;
        }
        auto fact = nlohmann::json::parse(text.substr(6), nullptr, false);
        ASSERT_TRUE(fact.is_object() && fact.size() == 1) << text;
        facts[fact.begin().key()] = fact.begin().value().get<std::string>();
    }
    const std::string ann = R"({"email":"ann@example.org","name":"Ann Lee","num":"13912345678"})";
    const std::string annAtWork =
        R"({"email":"ann@work.example.org","name":"Ann Lee","num":"13912345678"})";
    EXPECT_EQ(others, (std::vector<std::string>{"cbAddItem: 0", "cbSearchItem: " + ann,
                                                "cbOpen: " + ann, "cbModifyItem: 0",
                                                "cbSearchItem: " + annAtWork, "cbDeleteItem: 0"}));
    EXPECT_TRUE(std::filesystem::is_empty(runner.home() + "/Library/Contacts"));
    // What this machine answers is only checked for being there (an os-release may hold no
    // version); the other facts are what the peers said or fixed texts.
    EXPECT_EQ(facts.count("os"), 1u);
    EXPECT_FALSE(facts["manufacturer"].empty());
    EXPECT_FALSE(facts["imei"].empty());
    EXPECT_TRUE(facts["camera"] == "0" || facts["camera"] == "1") << facts["camera"];
    facts.erase("os");
    facts.erase("manufacturer");
    facts.erase("imei");
    facts.erase("camera");
    EXPECT_EQ(facts, (std::map<std::string, std::string>{{"cpu", "0"},
                                                         {"keyboard", "0"},
                                                         {"blueTooth", "0"},
                                                         {"wifi", "1"},
                                                         {"gps", "1"},
                                                         {"gprs", "1"},
                                                         {"touch", "1"},
                                                         {"deviceToken", ""}}));
}

}  // namespace
}  // namespace tessera
