#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/WebContent.h"
#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"
#include "util/Lifetime.h"

namespace tessera::gtk {

class WebKitWebContent;

// The screen every page view of a factory gives its pages, and the views that show it.
struct PageScreen {
    int width = 320;
    int height = 480;
    int angle = 0;
    std::vector<WebKitWebContent*> views;
};

struct WebKitOptions {
    // Turns on WebKit's inspector (developer extras) for every page view.
    bool inspector = false;
    // Where the application's website data (cookies, local storage, IndexedDB, caches,
    // service workers) lives. Empty: a session that keeps nothing once it ends.
    std::string dataFolder;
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
    // A view related to another shares its process and its network session.
    WebKitWebContent(WebKitWebView* relatedView, WebKitNetworkSession* session,
                     const WebKitOptions& options,
                     std::shared_ptr<PageScreen> screen = std::make_shared<PageScreen>());
    ~WebKitWebContent() override;

    void setClient(WebContentClient* client) override { client_ = client; }
    void loadUrl(const std::string& url) override;
    void loadHtml(const std::string& html, const std::string& baseUrl) override;
    void stopLoading() override;
    void reloadFromOrigin() override;
    bool reload() override;
    void evaluate(const std::string& script) override;
    bool wantsStatementBatches() const override { return true; }
    void setPageToken(const std::string& token) override;
    bool setDocumentStartScript(const std::string& script) override;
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

    // Gives pages that start from now on the screen, and tells the page shown now.
    void showScreen(const PageScreen& screen);

  private:
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* failingUri, GError*,
                                 gpointer self);
    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                       gpointer self);
    void decideNavigation(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void openElsewhere(const std::string& url);
    static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self);
    // The page's own alert, confirm, prompt and beforeunload, shown as the application's
    // dialogs; the page waits until one of its buttons answers.
    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer self);
    // A page dialog shown for the page: WebKit's dialog (a reference of its own) and ours.
    struct PageDialog {
        WebKitScriptDialog* dialog = nullptr;  // a reference of its own
        std::unique_ptr<DialogHandle> handle;
        ~PageDialog() {
            handle.reset();
            if (dialog) {
                webkit_script_dialog_close(dialog);
                webkit_script_dialog_unref(dialog);
            }
        }
    };
    void answerPageDialog(PageDialog* dialog, int button, const std::string& text);
    static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer);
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
    SignalConnection scrollHandler_;
    // Set when statements are sent one by one; the core's batcher binds its own.
    std::string pageToken_;
    SignalConnection bridgeHandler_;
    SignalConnection consoleHandler_;
    bool loadFailed_ = false;
    bool hasDocument_ = false;
    bool scalesPageToFit_ = false;
    // Cancelled when the view goes: a measurement on its way then touches nothing.
    OwnedCancellable cancellable_;
    // The page's own script at document start (see setDocumentStartScript); null: none.
    WebKitUserScript* documentStartScript_ = nullptr;
    std::vector<SignalConnection> handlers_;
    // The page's dialogs on screen; one that is still open when the view goes is closed
    // with its cancel answer.
    std::vector<std::unique_ptr<PageDialog>> pageDialogs_;
    std::shared_ptr<PageScreen> screen_;
    WebKitUserScript* screenScript_ = nullptr;
    Lifetime lifetime_;
};

class WebKitWebContentFactory final : public WebContentFactory {
  public:
    // Every page view of the application uses one network session of its own.
    explicit WebKitWebContentFactory(WebKitOptions options = {});
    std::unique_ptr<WebContentGroup> createGroup() override;
    std::unique_ptr<WebContent> create(WebContentGroup* group) override;
    void setCookieAcceptPolicy(CookieAcceptPolicy policy) override;
    void setScreen(int width, int height, int angle) override;

    WebKitNetworkSession* networkSession() const { return session_.get(); }

  private:
    WebKitOptions options_;
    GRefPtr<WebKitNetworkSession> session_;
    std::shared_ptr<PageScreen> screen_ = std::make_shared<PageScreen>();
};

}  // namespace tessera::gtk
