#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PayKeys.h"
#include "TestFiles.h"
#include "doubles/ConsoleCapture.h"
#include "plugins/device/AliPay.h"
#include "plugins/device/EUExPay.h"
#include "PluginHarness.h"
#include "util/AppEnvironment.h"
#include "util/TextCoding.h"
#include "widget/WWidget.h"
#include "widget/encrypt.h"

namespace tessera {
namespace {

using testing::PayKeys;
using testing::PluginHarness;

std::string configText(const std::string& partner = "2088001", const std::string& seller = "s@x.cn",
                       const std::string& privateKey = PayKeys::shared().privateKey,
                       const std::string& publicKey = PayKeys::shared().publicKey) {
    return "partner=" + partner + ";seller=" + seller + ";rsa_private=" + privateKey +
           ";rsa_public=" + publicKey + ";notify_url=https://shop.example/notify";
}

TEST(PayConfig, EntriesAreTakenByPositionAfterTheirFirstEquals) {
    struct Case {
        std::string text;
        bool ok;
        const char* why;
    };
    const std::string keys = ";k=AAA=;p=BB==;n=https://n/?a=b";
    const Case cases[] = {
        {"a=1;b=2" + keys, true, "four separators, five entries"},
        {"  a=1;b=2" + keys + ";\n", true, "a trailing ';' and white space"},
        {"a=1;b=2" + keys + ";x=extra", true, "entries beyond the fifth are ignored"},
        {"a=1;b=2;k=AAA=;p=BB==", false, "four entries"},
        {"a=1;b2" + keys, false, "an entry without '='"},
        {"a=;b=2" + keys, false, "empty partner"},
        {"a=1;b=" + keys, false, "empty seller"},
        {"", false, "no text"},
    };
    for (const Case& c : cases) {
        Result<PayConfig> config = PayConfig::parse(c.text);
        EXPECT_EQ(config.ok(), c.ok) << c.why;
        if (config && c.ok) {
            EXPECT_EQ(config->partner, "1");
            EXPECT_EQ(config->privateKey, "AAA=") << "Base64 keys keep their '='";
            EXPECT_EQ(config->publicKey, "BB==");
            EXPECT_EQ(config->notifyUrl, "https://n/?a=b");
        }
    }
}

TEST(PayConfig, IsReadPlainOrEncipheredFromTheWidgetsFolder) {
    testing::TestPlatform test;
    WWidget widget;
    widget.wgtType = F_WWIDGET_INSTALLED;
    widget.widgetPath = test.home() + "/Documents/widgets/w1";
    EXPECT_FALSE(PayConfig::load(widget).ok()) << "no file";

    testing::writeFile(PayConfig::pathFor(widget), configText());
    ASSERT_TRUE(PayConfig::load(widget).ok());

    const Settings& settings = AppEnvironment::current().settings();
    testing::writeFile(PayConfig::pathFor(widget),
                       *encode_by_userkey(configText("enc"), *settings.fileCipherKey(),
                                          *settings.fileCipherTable()));
    Result<PayConfig> enciphered = PayConfig::load(widget);
    ASSERT_TRUE(enciphered.ok());
    EXPECT_EQ(enciphered->partner, "enc");

    WWidget main;
    main.wgtType = F_WWIDGET_MAINWIDGET;
    main.widgetPath = "/elsewhere";
    EXPECT_EQ(PayConfig::pathFor(main), test.bundle() + "/widget/wgtRes/payConfig.txt");
}

TEST(PayOrder, TextIsSignedWithTheMerchantKeyAndVerifiesWithItsPublicKey) {
    PayOrder order{"p", "s", "42", "苹果", "good", "0.01", "https://n"};
    EXPECT_EQ(order.text(),
              "partner=\"p\"&seller=\"s\"&out_trade_no=\"42\"&subject=\"苹果\"&body=\"good\""
              "&total_fee=\"0.01\"&notify_url=\"https://n\"");
    Result<std::string> signature = rsaSign(PayKeys::shared().privateKey, order.text());
    ASSERT_TRUE(signature.ok());
    EXPECT_TRUE(rsaVerify(PayKeys::shared().publicKey, order.text(), *signature));
    EXPECT_FALSE(rsaVerify(PayKeys::shared().publicKey, order.text() + " ", *signature));
    EXPECT_FALSE(rsaVerify(PayKeys::other().publicKey, order.text(), *signature));
    EXPECT_EQ(signedOrder("T", "SIG"), "T&sign=\"SIG\"&sign_type=\"RSA\"");

    // A PEM key is accepted; a key that does not load is an error that never shows it.
    const std::string pem = "-----BEGIN PRIVATE KEY-----\n" + PayKeys::shared().privateKey +
                            "\n-----END PRIVATE KEY-----\n";
    EXPECT_TRUE(rsaSign(pem, "x").ok());
    Result<std::string> broken = rsaSign("bm90IGEga2V5", "x");
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().find("bm90"), std::string::npos);

    order.subject = "say \"paid\"";
    EXPECT_FALSE(order.valuesAreQuotable());
}

TEST(PayOrder, GoodsTextsAndTradeNumbers) {
    EXPECT_EQ(orderText("%E8%8B%B9%E6%9E%9C"), "苹果");
    EXPECT_EQ(orderText("100%纯棉"), "100%纯棉") << "a literal % is kept";
    EXPECT_EQ(orderText("100%25"), "100%");
    // 2001-01-01T00:00:10Z
    EXPECT_EQ(tradeNumber(std::nullopt, 978307210), "10");
    EXPECT_EQ(tradeNumber(std::string(""), 978307210), "10");
    EXPECT_EQ(tradeNumber(std::string("ORDER-7"), 978307210), "ORDER-7");
    EXPECT_EQ(handOverUrl("fakepay", "a=\"1\"&b", std::string("myapp")),
              "fakepay://pay?order=a%3D%221%22%26b&scheme=myapp");
}

TEST(PayResult, TheQueryIsSplitBeforeEachValueIsDecoded) {
    const std::string signedText = "resultStatus=\"9000\"&out_trade_no=\"7\"&total_fee=\"1.00\"";
    std::optional<PayResult> result =
        PayResult::fromUrl("myapp://safepay/?resultStatus=9000&memo=%E6%88%90%E5%8A%9F&result=" +
                           percentEncode(signedText) + "&signType=RSA&sign=a%2Bb%3D");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->resultStatus, "9000");
    EXPECT_EQ(result->memo, "成功");
    EXPECT_EQ(result->result, signedText);
    EXPECT_EQ(result->sign, "a+b=");
    EXPECT_EQ(signedResultField(signedText, "out_trade_no"), "7");
    EXPECT_EQ(signedResultField(signedText + "&out_trade_no=\"8\"", "out_trade_no"), std::nullopt);
    EXPECT_EQ(signedResultField(signedText, "missing"), std::nullopt);

    EXPECT_FALSE(PayResult::fromUrl("myapp://other/?resultStatus=9000"));
    EXPECT_FALSE(PayResult::fromUrl("myapp://safepay.evil/?resultStatus=9000"));
    EXPECT_FALSE(PayResult::fromUrl("myapp://safepay/"));
    EXPECT_FALSE(PayResult::fromUrl("myapp://safepay/?resultStatus=9000&memo=%FF"));
}

std::string statusEvent(int status, const std::string& message) {
    return "if(uexPay.onStatus!=null){uexPay.onStatus(" + std::to_string(status) + ",'" + message +
           "')}";
}

std::string resultEvent(int status, const std::string& message) {
    return "if(uexPay.onStatus!=null){uexPay.onStatus(" + std::to_string(status) + ",'" + message +
           "');}";
}

// A widget with its payConfig.txt, a payment client for the scheme "fakepay" and the
// application's own scheme "myapp".
class Payment : public ::testing::Test {
  protected:
    static std::shared_ptr<WWidget> widgetAt(const std::string& folder) {
        auto widget = std::make_shared<WWidget>();
        widget->wgtType = F_WWIDGET_INSTALLED;
        widget->widgetPath = folder;
        return widget;
    }

    void SetUp() override {
        harness = std::make_unique<PluginHarness>("uexPay", widgetAt(""));
        home = harness->platform().home();
        widget = harness->view().pageWidget();
        widget->widgetPath = home + "/w";
        testing::writeFile(PayConfig::pathFor(*widget), configText());
        Settings settings = AppEnvironment::current().settings();
        settings.set("payment.clientScheme", "fakepay");
        settings.set("payment.storePage", "https://store.example/fakepay");
        AppEnvironment::current().setSettings(settings);
        Result<InfoList> info = InfoList::fromJsonText(
            R"({"CFBundleURLTypes":[{"CFBundleURLSchemes":["myapp"]}]})", "test");
        AppEnvironment::current().setInfoList(*info);
        harness->platform().mainLoop.addOpenableScheme("fakepay");
    }

    // The order of the last hand-over, decoded.
    std::string handedOrder() const {
        const std::string url = harness->platform().mainLoop.openedUrls().back();
        const std::string prefix = "fakepay://pay?order=";
        EXPECT_EQ(url.rfind(prefix, 0), 0u) << url;
        const std::string encoded = url.substr(prefix.size(), url.find('&') - prefix.size());
        return *percentDecodeUtf8(encoded);
    }

    // What the payment client sends back, signed with the payment service's key.
    static std::string resultUrl(const std::string& code, const std::string& tradeNo,
                                 const std::string& fee, const std::string& key) {
        const std::string text = "resultStatus=\"" + code + "\"&out_trade_no=\"" + tradeNo +
                                 "\"&total_fee=\"" + fee + "\"";
        return "myapp://safepay/?resultStatus=" + code + "&memo=" + percentEncode("结果") +
               "&result=" + percentEncode(text) +
               "&signType=RSA&sign=" + percentEncode(*rsaSign(key, text));
    }

    std::vector<std::string> deliver(const std::string& url, PageChannel* front = nullptr) {
        harness->page().clearStatements();
        EXPECT_TRUE(EUExPay::parseURL(url, front));
        return harness->page().statements();
    }

    std::unique_ptr<PluginHarness> harness;
    std::string home;
    std::shared_ptr<WWidget> widget;
};

TEST_F(Payment, AnOrderIsSignedAndHandedToTheClient) {
    testing::ConsoleCapture console;
    EXPECT_EQ(harness->call("pay", {"T-1", "%E8%8B%B9%E6%9E%9C", "100%纯棉", "0.01"}),
              std::vector<std::string>{statusEvent(1, "支付中")});
    const std::string order = handedOrder();
    const std::string text = order.substr(0, order.find("&sign="));
    EXPECT_EQ(text,
              "partner=\"2088001\"&seller=\"s@x.cn\"&out_trade_no=\"T-1\"&subject=\"苹果\""
              "&body=\"100%纯棉\"&total_fee=\"0.01\"&notify_url=\"https://shop.example/notify\"");
    const std::string sign =
        order.substr(text.size() + 7, order.find('"', text.size() + 7) - (text.size() + 7));
    EXPECT_TRUE(rsaVerify(PayKeys::shared().publicKey, text, sign));
    EXPECT_NE(harness->platform().mainLoop.openedUrls().back().find("&scheme=myapp"),
              std::string::npos);
    for (const std::string& line : console.lines()) {
        EXPECT_EQ(line.find(PayKeys::shared().privateKey.substr(0, 40)), std::string::npos);
    }
}

TEST_F(Payment, WhatCannotBeHandedOverIsStatusThree) {
    const std::vector<std::string> incomplete{statusEvent(3, "支付插件不完整")};
    EXPECT_EQ(harness->call("pay", {"1", "name", "body"}), incomplete) << "missing price";
    EXPECT_EQ(harness->call("pay", {"1", "a\"&total_fee=\"0", "b", "9.99"}), incomplete)
        << "a quote in a value";
    testing::writeFile(PayConfig::pathFor(*widget), configText("p", "s", "bm90IGEga2V5"));
    EXPECT_EQ(harness->call("pay", {"1", "a", "b", "1"}), incomplete) << "a key that does not load";
    testing::writeFile(PayConfig::pathFor(*widget), configText(""));
    EXPECT_EQ(harness->call("pay", {"1", "a", "b", "1"}), incomplete) << "empty partner";
    EXPECT_TRUE(harness->platform().mainLoop.openedUrls().empty());
    EXPECT_EQ(harness->platform().dialogs.count(), 0u);
}

TEST_F(Payment, WithoutAClientTheInstallDialogOffersTheStorePage) {
    harness->platform().mainLoop.setOpenableSchemes({});
    EXPECT_EQ(harness->call("pay", {"1", "a", "b", "1"}),
              std::vector<std::string>{statusEvent(3, "支付插件不完整")});
    auto& dialogs = harness->platform().dialogs;
    ASSERT_EQ(dialogs.count(), 1u);
    const AlertRequest& alert = dialogs.newest()->alert;
    EXPECT_EQ(alert.title, "提示");
    EXPECT_EQ(alert.message, "您还没有安装支付宝的客户端，请先装。");
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"确定"});
    EXPECT_EQ(alert.cancelButton, std::nullopt) << "Escape answers nothing";
    ASSERT_TRUE(dialogs.answer(0));
    EXPECT_EQ(harness->platform().mainLoop.openedUrls(),
              std::vector<std::string>{"https://store.example/fakepay"});
}

TEST_F(Payment, OnlyASignedSuccessOfThePendingOrderIsPaidAndOnlyOnce) {
    const std::string& key = PayKeys::shared().privateKey;
    harness->call("pay", {"T-7", "a", "b", "1.00"});
    EXPECT_TRUE(EUExPay::parseURL("myapp://other/?resultStatus=9000", nullptr) == false);

    // Tampered: the amount changed after signing.
    std::string tampered = resultUrl("9000", "T-7", "1.00", key);
    tampered.replace(tampered.find("1.00"), 4, "0.01");
    EXPECT_EQ(deliver(tampered), std::vector<std::string>{resultEvent(3, "结果")});
    // Signed, but by another key, or for another order or amount.
    EXPECT_EQ(deliver(resultUrl("9000", "T-7", "1.00", PayKeys::other().privateKey)),
              std::vector<std::string>{resultEvent(3, "结果")});
    EXPECT_EQ(deliver(resultUrl("9000", "T-6", "1.00", key)),
              std::vector<std::string>{resultEvent(3, "结果")});
    EXPECT_EQ(deliver(resultUrl("6001", "T-7", "1.00", key)),
              std::vector<std::string>{resultEvent(2, "结果")});

    const std::string good = resultUrl("9000", "T-7", "1.00", key);
    EXPECT_EQ(deliver(good), std::vector<std::string>{resultEvent(0, "结果")});
    EXPECT_EQ(deliver(good), std::vector<std::string>{resultEvent(3, "结果")}) << "replayed";

    // A success captured for T-7, replayed for a new unpaid order.
    harness->call("pay", {"T-8", "a", "b", "1.00"});
    EXPECT_EQ(deliver(good), std::vector<std::string>{resultEvent(3, "结果")});
}

TEST_F(Payment, TheResultGoesToTheFrontPageOnceThePayingPageHasGone) {
    harness->call("pay", {"T-9", "a", "b", "2"});
    PluginHarness other("uexPay", widgetAt(home + "/other"));
    harness->plugin().clean();
    other.page().clearStatements();
    EXPECT_TRUE(EUExPay::parseURL(resultUrl("9000", "T-9", "2", PayKeys::shared().privateKey),
                                  &other.view()));
    // Verified with the paying widget's key, though the widget in front has none.
    EXPECT_EQ(other.page().statements(), std::vector<std::string>{resultEvent(0, "结果")});
    EXPECT_TRUE(harness->page().statements().empty());
}

}  // namespace
}  // namespace tessera
