/*
 * Covers the push side of the program: writing a device token in its bracketed form, storing the
 * token and user info through the delegate, refusing payloads that are nested too deeply, and
 * choosing a distributor from a list of bus names. Results are read back from the defaults of a
 * TestPlatform, and a console capture shows that the stored values are not printed.
 */
#include "app/shell/PushNotifications.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/shell/TesseraPseudoDelegate.h"
#include "doubles/ConsoleCapture.h"
#include "doubles/TestPlatform.h"
#include "util/Defaults.h"

namespace tessera {
namespace {

TEST(PushNotifications, TokensTakeTheDescriptionForm) {
    EXPECT_EQ(PushNotifications::tokenDescription("0A1b2C3d"), "<0a1b2c3d>");
    // Digits are put in groups of eight, and the last group may be shorter: 20 digits give 8, 8
    // and 4.
    EXPECT_EQ(PushNotifications::tokenDescription("00112233445566778899"),
              "<00112233 44556677 8899>");
    // No value comes back for empty text, an odd number of digits, or any character that is not a
    // hexadecimal digit, including a space and the x of a prefix.
    for (const char* bad : {"", "abc", "0g", "12 34", "0x12"}) {
        EXPECT_EQ(PushNotifications::tokenDescription(bad), std::nullopt) << bad;
    }
}

TEST(PushNotifications, TheDelegateStoresTokenAndUserInfoWithoutShowingThem) {
    testing::TestPlatform test;
    testing::ConsoleCapture console;
    TesseraPseudoDelegate delegate;
    Defaults& defaults = *test.defaults;

    delegate.applicationDidRegisterForRemoteNotificationsWithDeviceToken("<cafe0001>");
    EXPECT_EQ(defaults.string("deviceToken"), "Device Token=<cafe0001>");
    delegate.applicationDidFailToRegisterForRemoteNotificationsWithError("no distributor");
    EXPECT_EQ(defaults.string("deviceToken"), "Device Token=<cafe0001>") << "a failure keeps it";

    struct Case {
        const char* payload;
        std::optional<nlohmann::json> stored;  // no value: pushData unchanged
    };
    // The first four have no userInfo inside an aps object, so they are accepted but store
    // nothing. The last three show that userInfo may be an object, a string or a number and is
    // stored as it is.
    const Case cases[] = {
        {R"({"aps":{"alert":"only an alert"}})", std::nullopt},
        {R"({"userInfo":{"a":1}})", std::nullopt},
        {R"({"aps":"text"})", std::nullopt},
        {R"([1,2])", std::nullopt},
        {R"({"aps":{"alert":"x","userInfo":{"orderId":"secret-77"}}})",
         nlohmann::json{{"orderId", "secret-77"}}},
        {R"({"aps":{"userInfo":"a string"}})", nlohmann::json("a string")},
        {R"({"aps":{"userInfo":42}})", nlohmann::json(42)},
    };
    // Carries the last stored value from case to case, so a payload without user info has to leave
    // the earlier one in place. It starts without a value because nothing has been stored yet.
    std::optional<nlohmann::json> expected;
    for (const Case& c : cases) {
        EXPECT_TRUE(delegate.applicationDidReceiveRemoteNotification(c.payload).ok()) << c.payload;
        if (c.stored) {
            expected = c.stored;
        }
        EXPECT_EQ(defaults.value("pushData"), expected) << c.payload;
    }
    // Text that is not JSON is an error, while JSON of an unexpected shape was accepted above.
    EXPECT_FALSE(delegate.applicationDidReceiveRemoteNotification("{not json").ok());
    EXPECT_EQ(defaults.value("pushData"), expected);

    EXPECT_TRUE(console.contains("device token stored"));
    EXPECT_TRUE(console.contains("push payload stored ("));
    // The log may say that something was stored, but neither the token nor the user info may
    // appear in it.
    EXPECT_FALSE(console.contains("cafe0001"));
    EXPECT_FALSE(console.contains("secret-77"));
    EXPECT_FALSE(console.contains("a string"));
}

// Writing a value to the defaults file recurses once a level: a payload nested deeper than
// any notification is refused before anything is built, one nested as deep as allowed is
// kept whole.
TEST(PushNotifications, APayloadNestedTooDeeplyIsRefusedAndNothingIsStored) {
    testing::TestPlatform test;
    Defaults& defaults = *test.defaults;
    // Puts the arrays inside two objects, so the whole payload is two levels deeper than the
    // number given.
    auto nested = [](int levels) {
        return R"({"aps":{"userInfo":)" + std::string(levels, '[') + std::string(levels, ']') +
               "}}";
    };
    Result<bool> deepest = PushNotifications::storePayload(defaults, nested(500));
    ASSERT_TRUE(deepest.ok()) << deepest.error();
    EXPECT_TRUE(*deepest);
    // A second Defaults on the same path has to read the file, which proves that the value was
    // written and is not just held in memory.
    EXPECT_EQ(Defaults(defaults.path()).value("pushData"),
              nlohmann::json::parse(std::string(500, '[') + std::string(500, ']')));

    // 600 is moderately above the accepted 500, while 200000 is so deep that code recursing once a
    // level could run out of stack.
    for (int levels : {600, 200000}) {
        Result<bool> stored = PushNotifications::storePayload(defaults, nested(levels));
        ASSERT_FALSE(stored.ok()) << levels;
        EXPECT_EQ(stored.error(), "the push payload is nested too deeply");
    }
    EXPECT_EQ(Defaults(defaults.path()).value("pushData"), defaults.value("pushData"));
    // 500 opening and 500 closing brackets make 1000 characters, so the value accepted earlier is
    // still there.
    EXPECT_EQ(defaults.value("pushData")->dump().size(), 1000u);
}

TEST(PushNotifications, AUrlThatIsNoPaymentResultIsAcceptedAndDoesNothing) {
    testing::TestPlatform test;
    TesseraPseudoDelegate delegate;
    EXPECT_TRUE(delegate.applicationHandleOpenURL("myapp://somewhere/else?x=1"));
    EXPECT_TRUE(delegate.applicationHandleOpenURL("not a url"));
}

}  // namespace
}  // namespace tessera

#include "app/shell/UnifiedPush.h"

namespace tessera {
namespace {

TEST(UnifiedPush, TheFirstDistributorInNameOrderIsChosen) {
    // ntfy is listed first, yet kunifiedpush sorts before it and wins. Names without the
    // distributor prefix are passed over.
    EXPECT_EQ(unifiedpush::chooseDistributor({":1.4", "org.freedesktop.DBus",
                                              "org.unifiedpush.Distributor.ntfy",
                                              "org.unifiedpush.Distributor.kunifiedpush"}),
              "org.unifiedpush.Distributor.kunifiedpush");
    // Neither the bare prefix with nothing after it nor a name without the dot counts as a
    // distributor.
    EXPECT_EQ(unifiedpush::chooseDistributor(
                  {"org.unifiedpush.Distributor.", "org.unifiedpush.Distributor1"}),
              std::nullopt);
    EXPECT_EQ(unifiedpush::chooseDistributor({}), std::nullopt);
}

}  // namespace
}  // namespace tessera
