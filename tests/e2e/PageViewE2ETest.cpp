// The page view's own settings on the real engine: pages scaled to fit the view, and
// the cookie policy of the application's network session.
#include <gtest/gtest.h>

#include <webkit/webkit.h>

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PageHarness.h"
#include "WebProcesses.h"
#include "backends/gtk/WebKitWebContent.h"
#include "platform/Platform.h"
#include "util/GLibLifetime.h"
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

// The web processes this process has started that still run (each may sit inside the
// sandbox's own processes).
int webProcessCount() {
    return static_cast<int>(testing::liveWebProcesses().size());
}

// A browser view that goes (a closed window's, a finished widget's) takes everything of
// its page with it: its web view is finalized, so nothing (a signal handler, a script
// message handler, a pending evaluation) keeps the page alive, and the web process of a
// group whose last view went ends.
TEST(PageViewE2E, ABrowserViewThatGoesReleasesItsWebViewAndItsWebProcess) {
    testing::PageHarness harness;
    const std::string page = harness.writePage("page.html", kNarrowPage);
    ASSERT_TRUE(harness.loadAndWait(page));
    const int processes = webProcessCount();

    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 320, 480);
    auto group = platform().webContents->createGroup();
    auto view = std::make_unique<EBrowserView>(Rect{0, 0, 320, 480}, nullptr, nullptr, nullptr,
                                               "gone", F_EBRW_VIEW_TYPE_MAIN,
                                               platform().webContents->create(group.get()));
    auto& content = static_cast<gtk::WebKitWebContent&>(view->content());
    GWeakPtr<WebKitWebView> webView(content.webView());
    gtk_window_set_child(window, content.widget());
    gtk_window_present(window);
    view->loadWithUrl(page);
    ASSERT_TRUE(harness.runUntil([&] {
        return view->stringByEvaluatingJavaScriptFromString(
                   "document.readyState=='complete'?'yes':''") == "yes";
    }));
    // The page has its own process: the group shares none with the harness's.
    EXPECT_EQ(webProcessCount(), processes + 1);
    // Statements still on their way when the view goes.
    view->evaluateScript("document.title='late';");

    view.reset();
    group.reset();
    gtk_window_destroy(window);
    EXPECT_TRUE(harness.runUntil([&] { return webView.expired(); }))
        << "something still holds the web view of a view that went";
    EXPECT_TRUE(harness.runUntil([&] { return webProcessCount() == processes; }))
        << "the web process of the group outlived its last page";
}

}  // namespace
}  // namespace tessera
