#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WebContent.h"
#include "util/GLibPtr.h"
#include "util/Lifetime.h"

namespace tessera::gtk {

struct WebKitOptions {
    // Turns on WebKit's inspector (developer extras) for every page view.
    bool inspector = false;
};

// A page view on WebKitGTK.
//
// Each evaluate() is a trip to the web process, so the page view asks the core for its
// statements in batches (wantsStatementBatches): the core's statement batcher binds them
// to their page and hands over one script per batch.
//
// The bridge script hands command URLs to the script message handler kBridgeMessageHandler
// in the page's own script world; they reach the client in order with the load events.
// The name pages post command URLs to: window.webkit.messageHandlers.tesseraBridge.
inline constexpr const char* kBridgeMessageHandler = "tesseraBridge";

class WebKitWebContent final : public WebContent {
  public:
    WebKitWebContent(WebKitWebView* relatedView, const WebKitOptions& options);
    ~WebKitWebContent() override;

    void setClient(WebContentClient* client) override { client_ = client; }
    void loadUrl(const std::string& url) override;
    void loadHtml(const std::string& html, const std::string& baseUrl) override;
    void stopLoading() override;
    void reloadFromOrigin() override;
    void evaluate(const std::string& script) override;
    bool wantsStatementBatches() const override { return true; }
    void setPageToken(const std::string& token) override;
    std::string evaluateForResult(const std::string& script) override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void goBack() override;
    void goForward() override;
    std::string currentUrl() const override;
    ScrollMetrics scrollMetrics() override;
    void setContentInset(double top, double bottom, double durationSeconds) override;
    void setBounces(bool bounces) override;
    void setReportsScrolling(bool reports) override;
    void setScalesPageToFit(bool scales) override;
    // The page's widget, which the view backend embeds.
    GtkWidget* widget() const { return GTK_WIDGET(webView_.get()); }

    WebKitWebView* webView() const { return webView_.get(); }

  private:
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* failingUri, GError*,
                                 gpointer self);
    void decideNavigation(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    // Hands an event to the client once no wait for a script result is running; nothing
    // reaches the client of a page view that has gone, or a page view without one.
    void deliverLater(std::function<void(const WeakLifetime& alive)> delivery);
    static void onBridgeMessage(WebKitUserContentManager*, JSCValue* message, gpointer self);
    static void onScrollMessage(WebKitUserContentManager*, JSCValue* message, gpointer self);
    static void onConsoleMessage(WebKitUserContentManager*, JSCValue* message, gpointer self);
    // Hands the bounce setting, the content inset and whether to report to the page's
    // scroll script.
    void configureScrolling(double durationSeconds);
    // Measures the page's width and zooms it out until it fits the view.
    void fitPageWidth();

    GRefPtr<WebKitWebView> webView_;
    GRefPtr<WebKitUserContentManager> contentManager_;
    WebContentClient* client_ = nullptr;
    ScrollMetrics scrollMetrics_;
    bool bounces_ = false;
    bool reportsScrolling_ = false;
    double insetTop_ = 0;
    double insetBottom_ = 0;
    gulong scrollHandler_ = 0;
    // Set when statements are sent one by one; the core's batcher binds its own.
    std::string pageToken_;
    gulong bridgeHandler_ = 0;
    gulong consoleHandler_ = 0;
    bool loadFailed_ = false;
    bool hasDocument_ = false;
    bool scalesPageToFit_ = false;
    // Cancelled when the view goes: a measurement on its way then touches nothing.
    GRefPtr<GCancellable> cancellable_;
    std::vector<gulong> handlers_;
    Lifetime lifetime_;
};

class WebKitWebContentFactory final : public WebContentFactory {
  public:
    explicit WebKitWebContentFactory(WebKitOptions options = {}) : options_(options) {}
    std::unique_ptr<WebContentGroup> createGroup() override;
    std::unique_ptr<WebContent> create(WebContentGroup* group) override;
    // Sets the policy on the default network session, which every page view uses.
    void setCookieAcceptPolicy(CookieAcceptPolicy policy) override;

  private:
    WebKitOptions options_;
};

}  // namespace tessera::gtk
