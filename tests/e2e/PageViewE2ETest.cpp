// The page view's own settings on the real engine: pages scaled to fit the view, and
// the cookie policy of the application's network session.
#include <gtest/gtest.h>

#include <webkit/webkit.h>

#include <chrono>
#include <memory>
#include <string>

#include "PageHarness.h"
#include "backends/gtk/WebKitWebContent.h"
#include "util/GLibPtr.h"

namespace tessera {
namespace {

double zoomOf(testing::PageHarness& harness) {
    auto& content = static_cast<gtk::WebKitWebContent&>(harness.view().content());
    return webkit_web_view_get_zoom_level(content.webView());
}

// The page's width against the view's, in the page's own pixels.
bool pageFitsTheView(testing::PageHarness& harness) {
    return harness.view().stringByEvaluatingJavaScriptFromString(
               "document.documentElement.scrollWidth<=window.innerWidth?'fits':'wider'") == "fits";
}

// Waits until the view shows the page, loaded to its end, and a moment longer for the
// fitting that follows the load.
bool showsLoaded(testing::PageHarness& harness, const std::string& url) {
    const bool loaded = harness.runUntil([&] {
        return harness.view().stringByEvaluatingJavaScriptFromString(
                   "document.readyState=='complete'?location.href:''") == url;
    });
    harness.runUntil([] { return false; }, std::chrono::milliseconds(300));
    return loaded;
}

const char kWidePage[] =
    "<html><body style='margin:0'><div style='width:1280px;height:20px;background:red'>"
    "</div></body></html>";
const char kNarrowPage[] = "<html><body><p>fits as it is</p></body></html>";

TEST(PageViewE2E, APageScaledToFitIsZoomedOutToTheViewsWidthAndTheNextStartsAtItsSize) {
    testing::PageHarness harness;
    const std::string wide = harness.writePage("wide.html", kWidePage);
    const std::string narrow = harness.writePage("narrow.html", kNarrowPage);

    // Without the flag a wide page keeps its size and scrolls sideways.
    ASSERT_TRUE(harness.loadAndWait(wide));
    EXPECT_DOUBLE_EQ(zoomOf(harness), 1.0);
    EXPECT_FALSE(pageFitsTheView(harness));

    // Turned on, the page on show is fitted at once: 320 of 1280 pixels.
    harness.view().setScalesPageToFit(true);
    EXPECT_TRUE(harness.runUntil([&] { return zoomOf(harness) < 0.3; }));
    EXPECT_NEAR(zoomOf(harness), 0.25, 0.01);
    EXPECT_TRUE(pageFitsTheView(harness));

    // A page that fits is not blown up, and is not left at the wide page's zoom.
    ASSERT_TRUE(harness.loadAndWait(narrow));
    ASSERT_TRUE(showsLoaded(harness, narrow));
    EXPECT_DOUBLE_EQ(zoomOf(harness), 1.0);

    ASSERT_TRUE(harness.loadAndWait(wide));
    ASSERT_TRUE(showsLoaded(harness, wide));
    EXPECT_TRUE(harness.runUntil([&] { return zoomOf(harness) < 0.3; }));
    EXPECT_TRUE(pageFitsTheView(harness));

    harness.view().setScalesPageToFit(false);
    EXPECT_DOUBLE_EQ(zoomOf(harness), 1.0);
}

// WebKitGTK refuses third-party cookies unless told otherwise; the application's policy
// is read back from the engine's network session.
TEST(PageViewE2E, TheApplicationsCookiePolicyReachesTheNetworkSession) {
    testing::PageHarness harness;
    gtk::WebKitWebContentFactory factory;
    // The application's own session, never the engine's shared default one.
    ASSERT_NE(factory.networkSession(), webkit_network_session_get_default());
    WebKitCookieManager* cookies =
        webkit_network_session_get_cookie_manager(factory.networkSession());
    auto readPolicy = [&] {
        struct Answer {
            bool done = false;
            WebKitCookieAcceptPolicy policy = WEBKIT_COOKIE_POLICY_ACCEPT_NEVER;
        };
        // Shared with the callback, which may come after a test that gave up waiting.
        auto answer = std::make_shared<Answer>();
        webkit_cookie_manager_get_accept_policy(
            cookies, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::shared_ptr<Answer>> a(
                    static_cast<std::shared_ptr<Answer>*>(data));
                (*a)->policy = webkit_cookie_manager_get_accept_policy_finish(
                    WEBKIT_COOKIE_MANAGER(source), result, nullptr);
                (*a)->done = true;
            },
            new std::shared_ptr<Answer>(answer));
        EXPECT_TRUE(harness.runUntil([&] { return answer->done; }));
        return answer->policy;
    };
    factory.setCookieAcceptPolicy(CookieAcceptPolicy::NoThirdParty);
    EXPECT_EQ(readPolicy(), WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
    factory.setCookieAcceptPolicy(CookieAcceptPolicy::Always);
    EXPECT_EQ(readPolicy(), WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);
}

}  // namespace
}  // namespace tessera
