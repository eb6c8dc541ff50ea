/*
 * Covers what a launch hands to the program: the application id made from the bundle identifier
 * and the home folder, the push payload file that is checked on reading, and the queue that holds
 * deliveries until the front page has loaded. The queue is observed through a RecordingDelegate,
 * whose single list shows the order across the different kinds of delivery.
 */
#include "app/shell/LaunchDeliveries.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "app/shell/TesseraDelegate.h"
#include "doubles/TestPlatform.h"

namespace tessera {
namespace {

TEST(ApplicationId, IsAValidIdPerBundleAndHome) {
    const std::string a = applicationIdFor("com.example.my-app", "/home/u/a");
    // The hyphen becomes an underscore. Then come .h and eight characters that vary with the home
    // folder, so one bundle run with two homes gets two ids, and the same pair gives the same id
    // again.
    EXPECT_EQ(a.rfind("com.example.my_app.h", 0), 0u) << a;
    EXPECT_EQ(a.size(), std::string("com.example.my_app.h").size() + 8);
    EXPECT_NE(a, applicationIdFor("com.example.my-app", "/home/u/b"));
    EXPECT_EQ(a, applicationIdFor("com.example.my-app", "/home/u/a"));
    // All but the first would be refused by GLib as they stand, for a leading digit, other
    // scripts, a missing dot, empty elements or a space.
    for (const char* identifier :
         {"com.example.my-app", "1.2.3", "支付.应用", "single", "", "a..b.", "x.y z.9"}) {
        const std::string id = applicationIdFor(identifier, "/home/路径 with space");
        EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << identifier << " -> " << id;
    }
    // GLib allows at most 255 characters in an id, so this identifier has to be shortened.
    EXPECT_TRUE(
        g_application_id_is_valid(applicationIdFor(std::string(300, 'a') + ".b", "/").c_str()));
}

TEST(PushPayloadFile, IsCheckedBeforeItIsSent) {
    testing::TempDir folder;
    const std::string good = folder.path() + "/good.json";
    const std::string bad = folder.path() + "/bad.json";
    testing::writeFile(good, R"({"aps":{"userInfo":{"k":"v"}}})");
    testing::writeFile(bad, "{\"aps\":");
    EXPECT_EQ(*readPushPayload(good), R"({"aps":{"userInfo":{"k":"v"}}})");
    EXPECT_EQ(readPushPayload(bad).error(), "the push payload '" + bad + "' is not JSON");
    EXPECT_EQ(readPushPayload(folder.path() + "/none.json").error(),
              "cannot read the push payload '" + folder.path() + "/none.json'");
}

// Records what reaches the delegate.
class RecordingDelegate : public TesseraDelegate {
  public:
    std::vector<std::string> heard;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        const std::string& t) override {
        heard.push_back("token " + t);
    }
    Status applicationDidReceiveRemoteNotification(const std::string& payload) override {
        heard.push_back("push " + payload);
        return Ok{};
    }
    bool applicationHandleOpenURL(const std::string& url) override {
        heard.push_back("url " + url);
        return true;
    }
};

TEST(LaunchDeliveries, WaitForTheFrontPageThenGoInOrder) {
    testing::TestPlatform test;
    RecordingDelegate delegate;
    LaunchDeliveries deliveries(delegate);
    deliveries.deliver(LaunchDeliveries::Kind::LaunchUrl, "myapp://safepay/?x");
    deliveries.deliver(LaunchDeliveries::Kind::PushPayload, "{}");
    EXPECT_TRUE(delegate.heard.empty());
    EXPECT_EQ(deliveries.waitingCount(), 2u);
    deliveries.frontPageLoaded();
    deliveries.deliver(LaunchDeliveries::Kind::DeviceToken, "<00>");
    // A second call must not repeat what has already been delivered.
    deliveries.frontPageLoaded();
    EXPECT_EQ(delegate.heard,
              (std::vector<std::string>{"url myapp://safepay/?x", "push {}", "token <00>"}));
}

}  // namespace
}  // namespace tessera
