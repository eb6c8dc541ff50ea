// Push payloads, device tokens, launch URLs and payments in the real runner: a second
// `tessera run` of the same bundle and home hands its payload, token or URL to the first;
// a payment goes to a recording handler of the payment scheme and its signed result comes
// back through a launch URL; without a session bus a second run is refused.
#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PayKeys.h"
#include "ProgramRun.h"
#include "RunnerProcess.h"
#include "ScreenControl.h"
#include "TestFiles.h"
#include "UrlHandlers.h"
#include "doubles/DBusMock.h"
#include "plugins/device/AliPay.h"
#include "util/TextCoding.h"

namespace tessera {
namespace {

using testing::PayKeys;

// The lines the main page wrote to its report file (it reports there, never on the
// console, so the tests can check what the console shows).
std::vector<std::string> reportLines(const std::string& home) {
    const std::string text = testing::readFile(home + "/Documents/apps/testpaypush/report.txt");
    std::vector<std::string> lines;
    if (text == "<missing>") {
        return lines;
    }
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Waits until the page reported the line (the page runs in another process; the report
// file is looked at every 50 ms, at most for the time limit).
bool waitForReport(const std::string& home, const std::string& line,
                   std::chrono::seconds limit = std::chrono::seconds(30)) {
    const gint64 end = g_get_monotonic_time() + limit.count() * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < end) {
        for (const std::string& reported : reportLines(home)) {
            if (reported == line) {
                return true;
            }
        }
        g_usleep(50 * 1000);
    }
    return false;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// A second `tessera run` of the bundle with the runner's home.
testing::ProgramRun secondRun(const RunnerProcess& runner, const std::string& bundle,
                              std::vector<std::string> arguments,
                              const RunnerProcess::Environment& environment) {
    std::vector<std::string> command{TESSERA_BINARY, "run", bundle, "--home", runner.home()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testing::runProgram(command, environment);
}

TEST(PushE2E, ASecondRunHandsItsPushAndTokenToTheRunningOneAndNoConsoleShowsThem) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    const RunnerProcess::Environment environment{{"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
    const std::string bundle = testBundle("paypush");
    RunnerProcess runner({bundle}, environment);
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForReport(runner.home(), "ready"));
    ASSERT_TRUE(waitForReport(runner.home(), "push (null)"));
    ASSERT_TRUE(waitForReport(runner.home(), R"(token {"deviceToken":""})"));

    testing::TempDir folder;
    testing::writeFile(folder / "push.json",
                       R"({"aps":{"alert":"hi","userInfo":{"order":"secret-77"}}})");
    testing::writeFile(folder / "broken.json", R"({"aps":)");

    testing::ProgramRun broken =
        secondRun(runner, bundle, {"--push", folder / "broken.json"}, environment);
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err,
              "tessera run: the push payload '" + folder / "broken.json" + "' is not JSON\n");
    testing::ProgramRun badToken =
        secondRun(runner, bundle, {"--device-token", "abc"}, environment);
    EXPECT_EQ(badToken.status, 2);

    testing::ProgramRun handed = secondRun(
        runner, bundle, {"--push", folder / "push.json", "--device-token", "CAFE0001beef0002"},
        environment);
    EXPECT_EQ(handed.status, 0) << handed.err;
    EXPECT_TRUE(waitForReport(runner.home(), R"(push {"order":"secret-77"})"))
        << joined(reportLines(runner.home()));
    EXPECT_TRUE(waitForReport(runner.home(),
                              R"(token {"deviceToken":"Device Token=<cafe0001 beef0002>"})"));

    EXPECT_TRUE(runner.waitForLine("push payload stored ("));
    EXPECT_TRUE(runner.waitForLine("device token stored"));
    const std::string consoles = joined(runner.lines()) + handed.out + handed.err;
    EXPECT_EQ(consoles.find("secret-77"), std::string::npos) << consoles;
    EXPECT_EQ(consoles.find("cafe0001"), std::string::npos) << consoles;
    EXPECT_EQ(consoles.find("CAFE0001"), std::string::npos) << consoles;
}

TEST(PushE2E, WithoutASessionBusASecondRunIsRefused) {
    // A bus address where nothing listens. It names a file that exists, so the web
    // engine's sandbox can still bind it; connecting to it fails. (Without any address
    // GLib would start a bus of its own for the display.)
    testing::TempDir folder;
    testing::writeFile(folder / "no-bus", "");
    const RunnerProcess::Environment environment{
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder / "no-bus"}};
    const std::string bundle = testBundle("paypush");
    RunnerProcess runner({bundle}, environment);
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForReport(runner.home(), "ready"));
    testing::ProgramRun second = secondRun(runner, bundle, {}, environment);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "tessera run: another tessera run of this application uses the home '" +
                              runner.home() + "'\n");
}

// The paypush bundle with merchant data: the merchant's key pair signs orders, the payment
// service's pair (PayKeys::other) signs results.
class PaymentE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bus.up()) << bus.error();
        std::error_code error;
        std::filesystem::copy(testBundle("paypush"), bundle,
                              std::filesystem::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
        testing::writeFile(
            bundle + "/widget/wgtRes/payConfig.txt",
            "partner=2088001;seller=shop@example.com;rsa_private=" + PayKeys::shared().privateKey +
                ";rsa_public=" + PayKeys::other().publicKey +
                ";notify_url=https://shop.example/notify;");
    }

    RunnerProcess::Environment environmentWith(const testing::UrlHandlers& handlers,
                                               const std::string& clientScheme) {
        testing::writeFile(folder / "settings.json",
                           R"({"payment.clientScheme":")" + clientScheme +
                               R"(","payment.storePage":"https://store.example/fakepay"})");
        RunnerProcess::Environment environment = handlers.environment();
        environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", bus.address());
        environment.emplace_back("TESSERA_DIALOG_CONTROL", folder / "screens");
        return environment;
    }

    // A result of the payment client for the order, signed by the payment service.
    static std::string resultUrl(const std::string& code, const std::string& tradeNo,
                                 const std::string& fee) {
        const std::string text = "resultStatus=\"" + code + "\"&out_trade_no=\"" + tradeNo +
                                 "\"&total_fee=\"" + fee + "\"";
        return "tesserapaytest://safepay/?resultStatus=" + code +
               "&memo=" + percentEncode("支付结果") + "&result=" + percentEncode(text) +
               "&signType=RSA&sign=" + percentEncode(*rsaSign(PayKeys::other().privateKey, text));
    }

    testing::PrivateBus bus;
    testing::TempDir folder;
    std::string bundle = folder / "paypush.app";
};

TEST_F(PaymentE2E, ASignedResultReachesThePayingPageWhileAnotherWidgetIsInFront) {
    testing::UrlHandlers handlers({"fakepay"});
    RunnerProcess::Environment environment = environmentWith(handlers, "fakepay");
    RunnerProcess runner({bundle, "--settings", folder / "settings.json"}, environment);
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForReport(runner.home(), "status 1 支付中"))
        << joined(reportLines(runner.home()));
    ASSERT_TRUE(waitForReport(runner.home(), "front started"));

    // The recording client got the signed order.
    std::vector<std::string> handed = handlers.waitForUris("fakepay", 1);
    ASSERT_EQ(handed.size(), 1u);
    const std::string prefix = "fakepay://pay?order=";
    ASSERT_EQ(handed[0].rfind(prefix, 0), 0u) << handed[0];
    const std::string encoded =
        handed[0].substr(prefix.size(), handed[0].find('&') - prefix.size());
    const std::string order = *percentDecodeUtf8(encoded);
    const size_t signAt = order.find("&sign=\"");
    ASSERT_NE(signAt, std::string::npos);
    const std::string text = order.substr(0, signAt);
    const std::string signature =
        order.substr(signAt + 7, order.find('"', signAt + 7) - (signAt + 7));
    EXPECT_TRUE(rsaVerify(PayKeys::shared().publicKey, text, signature)) << order;
    EXPECT_NE(
        text.find("out_trade_no=\"E2E-1\"&subject=\"测试\"&body=\"100%纯棉\"&total_fee=\"0.01\""),
        std::string::npos)
        << text;
    EXPECT_NE(handed[0].find("&scheme=tesserapaytest"), std::string::npos);

    // A tampered result (the amount changed after signing), then the good one, then the
    // good one replayed.
    std::string tampered = resultUrl("9000", "E2E-1", "0.01");
    tampered.replace(tampered.find("0.01"), 4, "9.99");
    EXPECT_EQ(secondRun(runner, bundle, {tampered}, environment).status, 0);
    EXPECT_TRUE(waitForReport(runner.home(), "status 3 支付结果"));
    EXPECT_EQ(secondRun(runner, bundle, {resultUrl("9000", "E2E-1", "0.01")}, environment).status,
              0);
    EXPECT_TRUE(waitForReport(runner.home(), "status 0 支付结果"))
        << joined(reportLines(runner.home()));
    EXPECT_EQ(secondRun(runner, bundle, {resultUrl("9000", "E2E-1", "0.01")}, environment).status,
              0);
    const std::vector<std::string> lines = reportLines(runner.home());
    EXPECT_TRUE(waitForReport(runner.home(), "status 3 支付结果"));
    // The replay answers 3 after the 0: count the lines.
    auto count = [&](const std::string& line) {
        size_t n = 0;
        for (const std::string& reported : reportLines(runner.home())) {
            n += reported == line ? 1 : 0;
        }
        return n;
    };
    const gint64 end = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
    while (count("status 3 支付结果") < 2 && g_get_monotonic_time() < end) {
        g_usleep(50 * 1000);
    }
    EXPECT_EQ(count("status 3 支付结果"), 2u) << joined(reportLines(runner.home()));
    EXPECT_EQ(count("status 0 支付结果"), 1u);
    const std::string console = joined(runner.lines());
    EXPECT_EQ(console.find(PayKeys::shared().privateKey.substr(0, 40)), std::string::npos);
}

TEST_F(PaymentE2E, WithoutAClientTheDialogOffersTheStorePageAndEscapeOpensNothing) {
    testing::UrlHandlers handlers({"https"});
    RunnerProcess::Environment environment = environmentWith(handlers, "fakepay");
    RunnerProcess runner({bundle, "--settings", folder / "settings.json"}, environment);
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForReport(runner.home(), "status 3 支付插件不完整"))
        << joined(reportLines(runner.home()));
    testing::ScreenControl control(folder / "screens");
    ASSERT_TRUE(control.connected());
    const std::vector<std::string> dialog{"提示\t您还没有安装支付宝的客户端，请先装。\t确定"};
    EXPECT_EQ(control.list(), dialog);
    // Escape closes the dialog with no answer.
    EXPECT_EQ(control.command("escape"), "ok");
    EXPECT_TRUE(control.list().empty());

    // A push asks the page to pay again: the dialog comes back, and 确定 opens the store.
    testing::writeFile(folder / "again.json", R"({"aps":{"userInfo":"pay again"}})");
    EXPECT_EQ(secondRun(runner, bundle, {"--push", folder / "again.json"}, environment).status, 0);
    ASSERT_TRUE(waitForReport(runner.home(), "push pay again"));
    const gint64 end = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
    while (control.list() != dialog && g_get_monotonic_time() < end) {
        g_usleep(50 * 1000);
    }
    ASSERT_EQ(control.list(), dialog);
    EXPECT_EQ(control.command("press 确定"), "ok");
    // Only the press opened the store page: Escape opened nothing.
    EXPECT_EQ(handlers.waitForUris("https", 1),
              std::vector<std::string>{"https://store.example/fakepay"});
    EXPECT_EQ(handlers.uris("https").size(), 1u);
}

}  // namespace
}  // namespace tessera

namespace tessera {
namespace {

// A payment result opened with `gio open` reaches the paying page through the desktop
// entry: the entry runs a second `tessera run`, which hands the URL over.
TEST_F(PaymentE2E, GioOpenOfTheAppsSchemeReachesTheRunningApplication) {
    // A bundle folder whose path needs quoting in the entry's Exec line.
    const std::string odd = folder / "My Apps 支付/paypush.app";
    std::error_code error;
    std::filesystem::create_directories(folder / "My Apps 支付", error);
    std::filesystem::copy(bundle, odd, std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    testing::UrlHandlers handlers({"fakepay"});
    const RunnerProcess::Environment environment = environmentWith(handlers, "fakepay");
    RunnerProcess runner({odd, "--settings", folder / "settings.json"}, environment);
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForReport(runner.home(), "status 1 支付中"));
    const std::string bundle = odd;

    testing::ProgramRun installed = testing::runProgram(
        {TESSERA_BINARY, "install-desktop-entry", bundle, "--home", runner.home()}, environment);
    ASSERT_EQ(installed.status, 0) << installed.err;
    const std::string entry = installed.out.substr(0, installed.out.find('\n'));
    EXPECT_EQ(entry.rfind(handlers.dataHome() + "/applications/org.tessera.test.paypush.h", 0), 0u)
        << entry;
    const std::string text = testing::readFile(entry);
    EXPECT_NE(text.find("MimeType=x-scheme-handler/tesserapaytest;"), std::string::npos) << text;
    EXPECT_NE(text.find("X-Purism-FormFactor=Workstation;Mobile;"), std::string::npos);

    testing::ProgramRun opened = testing::runProgram(
        {"gio", "open", "tesserapaytest://safepay/?resultStatus=6001&memo=%E5%8F%96%E6%B6%88"},
        environment);
    EXPECT_EQ(opened.status, 0) << opened.err;
    EXPECT_TRUE(waitForReport(runner.home(), "status 2 取消"))
        << joined(reportLines(runner.home())) << "gio: " << opened.out << opened.err << "\nentry:\n"
        << text << "mimeapps.list:\n"
        << "runner:\n"
        << joined(runner.lines());

    testing::ProgramRun removed = testing::runProgram(
        {TESSERA_BINARY, "install-desktop-entry", bundle, "--home", runner.home(), "--uninstall"},
        environment);
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_FALSE(testing::pathExists(entry));
}

}  // namespace
}  // namespace tessera

namespace tessera {
namespace {

TEST(UnifiedPushE2E, TheDistributorsEndpointIsTheTokenAndItsMessagesThePayloads) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    constexpr const char* kDistributor = "org.unifiedpush.Distributor.tesseratest";
    testing::DBusMock distributor = testing::DBusMock::fromTemplate(
        bus, std::string(TESSERA_SOURCE_DIR) + "/tests/doubles/unifiedpush_distributor.py",
        kDistributor);
    ASSERT_TRUE(distributor.running()) << distributor.error();
    const RunnerProcess::Environment environment{{"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
    RunnerProcess runner({testBundle("paypush")}, environment);
    ASSERT_TRUE(runner.started());

    std::vector<GUniquePtr<GVariant>> registered =
        distributor.waitForCalls("/org/unifiedpush/Distributor", "Register", 1);
    ASSERT_EQ(registered.size(), 1u);
    const gchar* service = nullptr;
    const gchar* token = nullptr;
    g_variant_get(registered[0].get(), "(&s&s&s)", &service, &token, nullptr);
    const std::string app = service;
    const std::string connectorToken = token;
    EXPECT_EQ(app.rfind("org.tessera.test.paypush.h", 0), 0u) << app;
    EXPECT_TRUE(waitForReport(runner.home(),
                              R"(token {"deviceToken":"Device Token=https://push.example/up/)" +
                                  connectorToken.substr(0, 8) + "\"}"))
        << joined(reportLines(runner.home()));

    std::string error;
    ASSERT_TRUE(bus.call(
        kDistributor, "/org/unifiedpush/Distributor", "org.tessera.test.PushDistributor",
        "SendMessage",
        g_variant_new("(ss)", app.c_str(), R"({"aps":{"userInfo":{"from":"distributor"}}})"),
        &error))
        << error;
    EXPECT_TRUE(waitForReport(runner.home(), R"(push {"from":"distributor"})"))
        << joined(reportLines(runner.home()));

    // Anyone else on the bus is not heard, even with the right token.
    const char bytes[] = R"({"aps":{"userInfo":"forged"}})";
    GVariant* message = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes, sizeof bytes - 1, 1);
    EXPECT_FALSE(bus.call(app, "/org/unifiedpush/Connector", "org.unifiedpush.Connector1",
                          "Message", g_variant_new("(s@ays)", connectorToken.c_str(), message, "x"),
                          &error));
    EXPECT_NE(error.find("AccessDenied"), std::string::npos) << error;

    const std::string console = joined(runner.lines());
    EXPECT_EQ(console.find("push.example"), std::string::npos) << console;
    EXPECT_EQ(console.find("distributor\"}"), std::string::npos) << console;
}

}  // namespace
}  // namespace tessera

namespace tessera {
namespace {

// The showcase's Pay and push page, its pay button pressed by a page of the test's own:
// the order reaches a recording client of the showcase's payment scheme, and a result
// signed with the demo payment service key comes back to the page.
TEST(ShowcasePayE2E, ThePayButtonHandsASignedOrderOverAndHearsTheResult) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    testing::TempDir folder;
    const std::string bundle = folder / "showcase.app";
    std::error_code error;
    std::filesystem::copy(std::string(TESSERA_BINARY_DIR) + "/examples/showcase.app", bundle,
                          std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    std::string config = testing::readFile(bundle + "/widget/config.xml");
    config.replace(config.find("index.html"), 10, "drive-pay.html");
    testing::writeFile(bundle + "/widget/config.xml", config);
    testing::writeFile(bundle + "/widget/drive-pay.html", R"(<!doctype html>
<html><head><meta charset="utf-8"></head><body><script>
  var started = false;
  window.uexOnload = function (type) {
    if (type !== 0 || started) { return; }
    started = true;
    uexWindow.open('pay', '0', 'pay.html', '2', '', '', '0');
    var press = "if (!window.pressed && window.uexPay && uexPay.onStatus) {" +
                " window.pressed = true; document.getElementById('pay').click(); }";
    setInterval(function () { uexWindow.evaluateScript('pay', '0', press); }, 300);
  };
</script></body></html>)");

    testing::UrlHandlers handlers({"tesserafakepay"});
    RunnerProcess::Environment environment = handlers.environment();
    environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", bus.address());
    RunnerProcess runner({bundle, "--trace-bridge"}, environment);
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine("uexPay.onStatus(1,'支付中')"));
    std::vector<std::string> handed = handlers.waitForUris("tesserafakepay", 1);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_NE(handed[0].find("out_trade_no%3D%22SHOWCASE-1%22"), std::string::npos) << handed[0];
    EXPECT_NE(handed[0].find("&scheme=tesserashowcase"), std::string::npos);

    const std::string servicePem = testing::readFile(std::string(TESSERA_BINARY_DIR) +
                                                     "/examples/demo-payment-keys/service.pem");
    const std::string text = R"(resultStatus="9000"&out_trade_no="SHOWCASE-1"&total_fee="0.01")";
    Result<std::string> signature = rsaSign(servicePem, text);
    ASSERT_TRUE(signature.ok()) << signature.error();
    const std::string url =
        "tesserashowcase://safepay/?resultStatus=9000&memo=ok&result=" + percentEncode(text) +
        "&signType=RSA&sign=" + percentEncode(*signature);
    testing::ProgramRun second = testing::runProgram(
        {TESSERA_BINARY, "run", bundle, "--home", runner.home(), url}, environment);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(runner.waitForLine("uexPay.onStatus(0,'ok')"));
}

}  // namespace
}  // namespace tessera
