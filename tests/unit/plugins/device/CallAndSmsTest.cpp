#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginHarness.h"
#include "plugins/device/TelephoneLinks.h"
#include "util/BUtility.h"

namespace tessera {
namespace {

using testing::errorStatement;
using testing::intCallback;
using testing::PluginHarness;

TEST(MobileNumber, TheWholeTextMustBeAMobileNumber) {
    struct Case {
        const char* number;
        bool valid;
    };
    // A valid number has eleven digits and an accepted prefix, so "15412345678" fails on its
    // prefix alone. The entries with a comma are eleven characters long too, so only the test of
    // the third character can refuse them. The last two show that a space before the number or a
    // line feed after it is not skipped.
    const Case cases[] = {
        {"13912345678", true},   {"15012345678", true},    {"15412345678", false},
        {"18512345678", true},   {"18012345678", true},    {"18112345678", false},
        {"18,12345678", false},  {"15,12345678", false},   {"12012345678", false},
        {"139123456789", false}, {"1391234567", false},    {"", false},
        {" 13912345678", false}, {"13912345678\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BUtility::isPhoneNumber(c.number), c.valid) << "'" << c.number << "'";
    }
}

TEST(TelephoneLinks, NumbersAndBodiesCannotAddFieldsToTheAddress) {
    EXPECT_EQ(TelephoneLinks::telUrl("+86 10086"), "tel:+86%2010086");
    EXPECT_EQ(TelephoneLinks::telUrl("*100#"), "tel:*100%23");
    // Left as they are, "?", "=" and "&" would start a query in the address instead of being part
    // of the number.
    EXPECT_EQ(TelephoneLinks::telUrl("1?x=y&z"), "tel:1%3Fx%3Dy%26z");
    EXPECT_EQ(TelephoneLinks::smsUrl("10086", "hi & bye?"), "sms:10086?body=hi%20%26%20bye%3F");
    // An empty body leaves out the whole "?body=" part.
    EXPECT_EQ(TelephoneLinks::smsUrl("10086", ""), "sms:10086");
    // Each UTF-8 byte is escaped by itself, so these two characters become six escapes.
    EXPECT_EQ(TelephoneLinks::smsUrl("10086", "你好"), "sms:10086?body=%E4%BD%A0%E5%A5%BD");
}

TEST(EUExCall, DialHandsTheNumberToTheDialerAndANumberIsRequired) {
    PluginHarness harness("uexCall");
    auto& loop = harness.platform().mainLoop;
    EXPECT_TRUE(harness.call("dial", {"10086"}).empty());
    EXPECT_EQ(loop.openedUrls(), std::vector<std::string>{"tel:10086"});
    EXPECT_EQ(harness.call("dial"),
              std::vector<std::string>{errorStatement(0, 1020201, "参数错误")});
    EXPECT_EQ(harness.call("call"),
              std::vector<std::string>{errorStatement(0, 1020101, "参数错误")});
    // An empty number (what the page's null becomes) is a missing one.
    EXPECT_EQ(harness.call("dial", {""}),
              std::vector<std::string>{errorStatement(0, 1020201, "参数错误")});
    EXPECT_EQ(harness.call("call", {""}),
              std::vector<std::string>{errorStatement(0, 1020101, "参数错误")});
    EXPECT_EQ(loop.openedUrls().size(), 1u);
    EXPECT_EQ(harness.platform().dialogs.count(), 0u);
}

TEST(EUExCall, EachConfirmationDialsTheNumberOfTheCommandThatOpenedIt) {
    PluginHarness harness("uexCall");
    auto& dialogs = harness.platform().dialogs;
    auto& loop = harness.platform().mainLoop;
    harness.call("call", {"111"});
    harness.call("call", {"222"});
    ASSERT_EQ(dialogs.count(), 2u);
    const AlertRequest& asked = dialogs.shown()[0].alert;
    EXPECT_EQ(asked.title, "提示");
    EXPECT_EQ(asked.message, "应用程序需要拨打电话,是否确定拨号?");
    EXPECT_EQ(asked.buttons, (std::vector<std::string>{"取消", "确定"}));
    // Button 0 is cancel, so the answers below use 1 to confirm and 0 to decline.
    EXPECT_EQ(asked.cancelButton, 0u);

    // The first dialog, answered after the second command, still dials its own number.
    ASSERT_TRUE(dialogs.answerAt(0, 1));
    EXPECT_EQ(loop.openedUrls(), std::vector<std::string>{"tel:111"});
    ASSERT_TRUE(dialogs.answerAt(1, 0));
    EXPECT_EQ(loop.openedUrls().size(), 1u);
    EXPECT_TRUE(harness.page().statements().empty());
}

TEST(EUExSMS, SendIsConfirmedAndTestedThenOpensTheMessagingApplication) {
    PluginHarness harness("uexSMS");
    auto& dialogs = harness.platform().dialogs;
    auto& loop = harness.platform().mainLoop;
    // Without this scheme the platform reports no messaging application, which the last test shows
    // as an error.
    loop.addOpenableScheme("sms");

    // The page passes the body already escaped. It must reach the address escaped once, as "%20"
    // and not "%2520".
    harness.call("send", {"13912345678", "hello%20there"});
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.newest()->alert.message, "应用程序需要发送短信,是否确定发送?");
    // A command between the dialog and its answer does not change what it sends.
    harness.call("send", {"12012345678", "other"});
    // Confirms the older dialog while the newer one is still open.
    ASSERT_TRUE(dialogs.answerAt(0, 1));
    EXPECT_EQ(loop.openedUrls(), std::vector<std::string>{"sms:13912345678?body=hello%20there"});

    // The second number fails the mobile-number test once confirmed.
    harness.page().clearStatements();
    ASSERT_TRUE(dialogs.answerAt(1, 1));
    EXPECT_EQ(harness.page().statements(),
              std::vector<std::string>{errorStatement(0, 1180201, "参数错误")});
    // The refused number opened nothing, so the count stays at the one message sent before.
    EXPECT_EQ(loop.openedUrls().size(), 1u);

    // Declined: the page hears 1 and nothing opens.
    harness.call("send", {"13912345678", "x"});
    harness.page().clearStatements();
    ASSERT_TRUE(dialogs.answer(0));
    EXPECT_EQ(harness.page().statements(),
              std::vector<std::string>{intCallback("uexSMS.cbSend", 0, 2, 1)});
    EXPECT_EQ(loop.openedUrls().size(), 1u);
}

TEST(EUExSMS, OpenSkipsTheTestAndNeedsAMessagingApplication) {
    PluginHarness harness("uexSMS");
    auto& loop = harness.platform().mainLoop;
    // This number would fail the mobile-number test, yet the error is about the device: "open"
    // does not check the number.
    EXPECT_EQ(harness.call("open", {"12012345678", "hi"}),
              std::vector<std::string>{errorStatement(0, 1180108, "设备不支持错误")});
    loop.addOpenableScheme("sms");
    EXPECT_TRUE(harness.call("open", {"12012345678", "hi"}).empty());
    EXPECT_EQ(loop.openedUrls().back(), "sms:12012345678?body=hi");
    EXPECT_EQ(harness.platform().dialogs.count(), 0u);
}

TEST(EUExSMS, WithoutTheNumberAndTheTextNothingRuns) {
    PluginHarness harness("uexSMS");
    auto& loop = harness.platform().mainLoop;
    loop.addOpenableScheme("sms");
    const std::vector<std::string> shortCommands[] = {{}, {"13912345678"}};
    for (const char* method : {"open", "send"}) {
        for (const auto& args : shortCommands) {
            EXPECT_TRUE(harness.call(method, args).empty()) << method << " " << args.size();
        }
    }
    EXPECT_EQ(harness.platform().dialogs.count(), 0u);
    EXPECT_TRUE(loop.openedUrls().empty());
    // An empty text is a text: the message opens without a body.
    EXPECT_TRUE(harness.call("open", {"13912345678", ""}).empty());
    EXPECT_EQ(loop.openedUrls(), std::vector<std::string>{"sms:13912345678"});
}

}  // namespace
}  // namespace tessera
