#include "backends/gtk/WebKitWebContent.h"

#include <algorithm>
#include <cstdio>

#include "backends/gtk/NestedWait.h"
#include "backends/gtk/PageConsoleScript.h"
#include "backends/gtk/PageScrollScript.h"

namespace tessera::gtk {

namespace {

// A script result is waited for at most this long; a hung web process must not hang
// the application.
constexpr guint kResultTimeoutMs = 15000;

// A page scaled to fit is never made smaller than this: beyond it nothing is readable.
constexpr double kMinimumFitZoom = 0.1;

WebKitCookieAcceptPolicy toWebKit(CookieAcceptPolicy policy) {
    switch (policy) {
        case CookieAcceptPolicy::Always:
            return WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS;
        case CookieAcceptPolicy::Never:
            return WEBKIT_COOKIE_POLICY_ACCEPT_NEVER;
        case CookieAcceptPolicy::NoThirdParty:
        default:
            return WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY;
    }
}

NavigationType toNavigationType(WebKitNavigationType type) {
    switch (type) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
            return NavigationType::LinkClicked;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
            return NavigationType::FormSubmitted;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
            return NavigationType::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD:
            return NavigationType::Reload;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
            return NavigationType::FormResubmitted;
        case WEBKIT_NAVIGATION_TYPE_OTHER:
        default:
            return NavigationType::Other;
    }
}

// Members of a group of page views that share one web process. New views are created
// related to any member that still lives; weak pointers forget members that died.
class WebKitGroup final : public WebContentGroup {
  public:
    ~WebKitGroup() override {
        for (auto& slot : members_) {
            if (*slot) {
                g_object_remove_weak_pointer(G_OBJECT(*slot),
                                             reinterpret_cast<gpointer*>(slot.get()));
            }
        }
    }
    WebKitWebView* anyLiveMember() const {
        for (const auto& slot : members_) {
            if (*slot) {
                return *slot;
            }
        }
        return nullptr;
    }
    void add(WebKitWebView* view) {
        std::erase_if(members_, [](const auto& slot) { return *slot == nullptr; });
        members_.push_back(std::make_unique<WebKitWebView*>(view));
        g_object_add_weak_pointer(G_OBJECT(view),
                                  reinterpret_cast<gpointer*>(members_.back().get()));
    }

  private:
    std::vector<std::unique_ptr<WebKitWebView*>> members_;
};

struct PendingResult {
    bool done = false;
    std::string text;
};

}  // namespace

WebKitWebContent::WebKitWebContent(WebKitWebView* relatedView, const WebKitOptions& options)
    : contentManager_(adoptGRef(webkit_user_content_manager_new())),
      cancellable_(adoptGRef(g_cancellable_new())) {
    // Each view has its own content manager: scroll reports must name the view they
    // come from.
    GtkWidget* widget =
        relatedView
            ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", relatedView,
                                      "user-content-manager", contentManager_.get(), nullptr))
            : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager",
                                      contentManager_.get(), nullptr));
    webView_ = retainGRef(WEBKIT_WEB_VIEW(widget));

    webkit_user_content_manager_register_script_message_handler(
        contentManager_.get(), kScrollMessageHandler, kScrollScriptWorld);
    std::string signal = std::string("script-message-received::") + kScrollMessageHandler;
    scrollHandler_ =
        g_signal_connect(contentManager_.get(), signal.c_str(), G_CALLBACK(onScrollMessage), this);
    // The bridge's handler lives in the page's own world, where the bridge script runs.
    // Script messages are not subject to the page's Content-Security-Policy and need no
    // frame or navigation.
    webkit_user_content_manager_register_script_message_handler(contentManager_.get(),
                                                                kBridgeMessageHandler, nullptr);
    std::string bridgeSignal = std::string("script-message-received::") + kBridgeMessageHandler;
    bridgeHandler_ = g_signal_connect(contentManager_.get(), bridgeSignal.c_str(),
                                      G_CALLBACK(onBridgeMessage), this);
    // The page console: its console calls and uncaught errors, from every frame.
    webkit_user_content_manager_register_script_message_handler(contentManager_.get(),
                                                                kConsoleMessageHandler, nullptr);
    std::string consoleSignal = std::string("script-message-received::") + kConsoleMessageHandler;
    consoleHandler_ = g_signal_connect(contentManager_.get(), consoleSignal.c_str(),
                                       G_CALLBACK(onConsoleMessage), this);
    auto* consoleScript =
        webkit_user_script_new(kPageConsoleScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(contentManager_.get(), consoleScript);
    webkit_user_script_unref(consoleScript);
    auto* script = webkit_user_script_new_for_world(
        kPageScrollScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kScrollScriptWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(contentManager_.get(), script);
    webkit_user_script_unref(script);

    WebKitSettings* settings = webkit_web_view_get_settings(webView_.get());
    // Widget pages are local files that read their own resources.
    webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, options.inspector);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(webView_.get(), &clear);

    handlers_.push_back(
        g_signal_connect(webView_.get(), "decide-policy", G_CALLBACK(onDecidePolicy), this));
    handlers_.push_back(
        g_signal_connect(webView_.get(), "load-changed", G_CALLBACK(onLoadChanged), this));
    handlers_.push_back(
        g_signal_connect(webView_.get(), "load-failed", G_CALLBACK(onLoadFailed), this));
}

WebKitWebContent::~WebKitWebContent() {
    lifetime_.invalidate();
    g_cancellable_cancel(cancellable_.get());
    // What was said to the page last (the termination event at quit) still reaches it:
    // the web process runs it before it hears that the view has gone.
    flushPendingScripts();
    for (gulong id : handlers_) {
        g_signal_handler_disconnect(webView_.get(), id);
    }
    g_signal_handler_disconnect(contentManager_.get(), scrollHandler_);
    g_signal_handler_disconnect(contentManager_.get(), bridgeHandler_);
    g_signal_handler_disconnect(contentManager_.get(), consoleHandler_);
    webkit_user_content_manager_unregister_script_message_handler(contentManager_.get(),
                                                                  kConsoleMessageHandler, nullptr);
    webkit_user_content_manager_unregister_script_message_handler(contentManager_.get(),
                                                                  kBridgeMessageHandler, nullptr);
    webkit_user_content_manager_unregister_script_message_handler(
        contentManager_.get(), kScrollMessageHandler, kScrollScriptWorld);
    webkit_web_view_stop_loading(webView_.get());
}

void WebKitWebContent::loadUrl(const std::string& url) {
    webkit_web_view_load_uri(webView_.get(), url.c_str());
}

void WebKitWebContent::loadHtml(const std::string& html, const std::string& baseUrl) {
    webkit_web_view_load_html(webView_.get(), html.c_str(),
                              baseUrl.empty() ? nullptr : baseUrl.c_str());
}

void WebKitWebContent::reloadFromOrigin() {
    webkit_web_view_reload_bypass_cache(webView_.get());
}

void WebKitWebContent::stopLoading() {
    webkit_web_view_stop_loading(webView_.get());
}

void WebKitWebContent::evaluate(const std::string& script) {
    pending_.push_back(PendingStatement{pageToken_, script});
    if (flushSource_ == 0) {
        flushSource_ = g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer self) -> gboolean {
                auto* content = static_cast<WebKitWebContent*>(self);
                content->flushSource_ = 0;
                content->flushPendingScripts();
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
    }
}

void WebKitWebContent::setPageToken(const std::string& token) {
    // Tokens are made by the core from letters and digits; anything else would have to
    // be escaped and is refused instead.
    const bool plain = std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    if (!plain) {
        g_warning("a page token that is not plain letters and digits was refused");
        return;
    }
    pageToken_.clear();
    if (!token.empty()) {
        // Sent unbound, in order before everything bound to it. It stays configurable,
        // so a later token given to the same document replaces it.
        evaluate("Object.defineProperty(window,'__uexPageToken',{value:'" + token +
                 "',configurable:true,enumerable:false,writable:false});");
    }
    pageToken_ = token;
}

// Statements bound to a page token run inside a test for it, so a statement that arrives
// after its page has gone (the page view already shows the next document) does nothing.
void WebKitWebContent::flushPendingScripts() {
    if (flushSource_) {
        g_source_remove(flushSource_);
        flushSource_ = 0;
    }
    if (pending_.empty()) {
        return;
    }
    std::string script;
    if (pending_.size() == 1 && pending_.front().pageToken.empty()) {
        script = std::move(pending_.front().text);
    } else {
        size_t total = 0;
        for (const auto& statement : pending_) {
            total += statement.text.size() + 96;
        }
        script.reserve(total);
        const bool alone = pending_.size() == 1;
        std::string openToken;
        bool open = false;
        for (const auto& statement : pending_) {
            if (open && statement.pageToken != openToken) {
                script += "}\n";
                open = false;
            }
            if (!open && !statement.pageToken.empty()) {
                script += "if(window.__uexPageToken==='";
                script += statement.pageToken;
                script += "'){\n";
                openToken = statement.pageToken;
                open = true;
            }
            if (alone) {
                // A statement sent alone keeps its exception uncaught, as before.
                script += statement.text;
                script += "\n";
            } else {
                // Each statement keeps its own exception scope, as if it had been sent
                // alone; an exception still reaches the page's console.
                script += "try{";
                script += statement.text;
                script += "\n}catch(e){setTimeout(function(){throw e;});}\n";
            }
        }
        if (open) {
            script += "}\n";
        }
    }
    pending_.clear();
    webkit_web_view_evaluate_javascript(webView_.get(), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

std::string WebKitWebContent::evaluateForResult(const std::string& script) {
    flushPendingScripts();
    // Before its first page has been committed a view has no document to ask; waiting
    // here (during the first navigation decision of a new view) would wait for a load
    // that itself waits for this decision.
    if (!hasDocument_) {
        return {};
    }
    auto result = std::make_shared<PendingResult>();
    auto cancellable = adoptGRef(g_cancellable_new());
    auto* holder = new std::shared_ptr<PendingResult>(result);
    webkit_web_view_evaluate_javascript(
        webView_.get(), script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
        cancellable.get(),
        [](GObject* source, GAsyncResult* asyncResult, gpointer data) {
            std::unique_ptr<std::shared_ptr<PendingResult>> state(
                static_cast<std::shared_ptr<PendingResult>*>(data));
            GErrorOut error;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source),
                                                                         asyncResult, error.out());
            if (value) {
                if (jsc_value_is_string(value) || jsc_value_is_number(value)) {
                    GUniqueString text(jsc_value_to_string(value));
                    (*state)->text = text ? text.get() : "";
                }
                g_object_unref(value);
            }
            (*state)->done = true;
        },
        holder);

    NestedWait wait;
    bool timedOut = false;
    guint timeout = g_timeout_add(
        kResultTimeoutMs,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timedOut);
    while (!result->done && !timedOut) {
        g_main_context_iteration(nullptr, TRUE);
    }
    if (!timedOut) {
        g_source_remove(timeout);
    } else {
        g_cancellable_cancel(cancellable.get());
        g_warning("a script result did not arrive in time; continuing without it");
    }
    return result->done ? result->text : std::string();
}

bool WebKitWebContent::canGoBack() const {
    return webkit_web_view_can_go_back(webView_.get());
}

bool WebKitWebContent::canGoForward() const {
    return webkit_web_view_can_go_forward(webView_.get());
}

void WebKitWebContent::goBack() {
    webkit_web_view_go_back(webView_.get());
}

void WebKitWebContent::goForward() {
    webkit_web_view_go_forward(webView_.get());
}

std::string WebKitWebContent::currentUrl() const {
    const char* uri = webkit_web_view_get_uri(webView_.get());
    return uri ? uri : "";
}

// The reports of the scroll script arrive after the fact; a caller that needs the state
// now (a sibling taking its page's height as the page finishes) asks the page. The
// offset is the script world's (it knows the drag and the inset), so only the heights
// are taken from the page when no report has come yet.
ScrollMetrics WebKitWebContent::scrollMetrics() {
    std::string text = evaluateForResult(
        "(function(){var r=document.documentElement;"
        "return (r?r.scrollHeight:0)+' '+window.innerHeight;})()");
    double contentHeight = 0;
    double viewportHeight = 0;
    if (std::sscanf(text.c_str(), "%lf %lf", &contentHeight, &viewportHeight) == 2) {
        scrollMetrics_.contentHeight = contentHeight;
        scrollMetrics_.viewportHeight = viewportHeight;
    }
    return scrollMetrics_;
}

void WebKitWebContent::setContentInset(double top, double bottom, double durationSeconds) {
    insetTop_ = top;
    insetBottom_ = bottom;
    configureScrolling(durationSeconds);
}

void WebKitWebContent::setBounces(bool bounces) {
    bounces_ = bounces;
    configureScrolling(0);
}

void WebKitWebContent::setReportsScrolling(bool reports) {
    reportsScrolling_ = reports;
    configureScrolling(0);
}

void WebKitWebContent::configureScrolling(double durationSeconds) {
    char script[160];
    std::snprintf(script, sizeof script, "tesseraScroll.configure(%s,%.3f,%.3f,%.3f,%s);",
                  bounces_ ? "true" : "false", insetTop_, insetBottom_,
                  std::max(0.0, durationSeconds), reportsScrolling_ ? "true" : "false");
    webkit_web_view_evaluate_javascript(webView_.get(), script, -1, kScrollScriptWorld, nullptr,
                                        nullptr, nullptr, nullptr);
}

// The bridge script posts [pageToken, commandUrl, ...]: one or more command URLs of one
// page, in the order the page issued them. Anything else is not ours and is ignored.
void WebKitWebContent::onBridgeMessage(WebKitUserContentManager*, JSCValue* message,
                                       gpointer self) {
    auto* content = static_cast<WebKitWebContent*>(self);
    if (!jsc_value_is_array(message)) {
        return;
    }
    GRefPtr<JSCValue> lengthValue = adoptGRef(jsc_value_object_get_property(message, "length"));
    const int length = lengthValue && jsc_value_is_number(lengthValue.get())
                           ? jsc_value_to_int32(lengthValue.get())
                           : 0;
    std::vector<std::string> texts;
    for (int i = 0; i < length; ++i) {
        GRefPtr<JSCValue> item =
            adoptGRef(jsc_value_object_get_property_at_index(message, static_cast<guint>(i)));
        if (!item || !jsc_value_is_string(item.get())) {
            return;
        }
        GUniqueString text(jsc_value_to_string(item.get()));
        texts.emplace_back(text ? text.get() : "");
    }
    if (texts.size() < 2) {
        return;
    }
    WeakLifetime alive = content->lifetime_.weak();
    NestedWait::runOrDefer([content, texts = std::move(texts), alive] {
        for (size_t i = 1; i < texts.size(); ++i) {
            // A command may close the view.
            if (!alive || !content->client_) {
                return;
            }
            content->client_->didReceiveCommandMessage(texts[0], texts[i]);
        }
        if (alive) {
            content->flushPendingScripts();
        }
    });
}

void WebKitWebContent::onConsoleMessage(WebKitUserContentManager*, JSCValue* message,
                                        gpointer self) {
    auto* content = static_cast<WebKitWebContent*>(self);
    if (!jsc_value_is_array(message)) {
        return;
    }
    std::string parts[4];
    for (guint i = 0; i < 4; ++i) {
        GRefPtr<JSCValue> item = adoptGRef(jsc_value_object_get_property_at_index(message, i));
        if (!item || !jsc_value_is_string(item.get())) {
            return;
        }
        GUniqueString text(jsc_value_to_string(item.get()));
        parts[i] = text ? text.get() : "";
    }
    ConsoleMessage line{parts[0], parts[1], parts[2],
                        static_cast<int>(g_ascii_strtoll(parts[3].c_str(), nullptr, 10))};
    WeakLifetime alive = content->lifetime_.weak();
    NestedWait::runOrDefer([content, line = std::move(line), alive] {
        if (alive && content->client_) {
            content->client_->didLogConsoleMessage(line);
        }
    });
}

void WebKitWebContent::setScalesPageToFit(bool scales) {
    if (scales == scalesPageToFit_) {
        return;
    }
    scalesPageToFit_ = scales;
    if (!scales) {
        webkit_web_view_set_zoom_level(webView_.get(), 1.0);
    } else if (hasDocument_) {
        fitPageWidth();
    }
}

// WebKit's zoom scales the whole page, so a page laid out wider than the view is zoomed
// out by the view's share of its width: at that zoom the view holds exactly the page's
// width. A page that fits keeps its zoom; each new page starts at its own size (see
// onLoadChanged). The measurement runs in the scroll script's world, where the page's
// own scripts cannot answer for the document.
void WebKitWebContent::fitPageWidth() {
    static constexpr char kMeasure[] =
        "(function(){var r=document.documentElement,b=document.body;"
        "return Math.max(r?r.scrollWidth:0,b?b.scrollWidth:0)+' '+window.innerWidth;})()";
    webkit_web_view_evaluate_javascript(
        webView_.get(), kMeasure, -1, kScrollScriptWorld, nullptr, cancellable_.get(),
        [](GObject* source, GAsyncResult* result, gpointer self) {
            GErrorOut error;
            GRefPtr<JSCValue> value = adoptGRef(webkit_web_view_evaluate_javascript_finish(
                WEBKIT_WEB_VIEW(source), result, error.out()));
            // A cancelled measurement belongs to a view that has gone.
            if (!value) {
                return;
            }
            auto* content = static_cast<WebKitWebContent*>(self);
            GUniqueString text(jsc_value_to_string(value.get()));
            double pageWidth = 0;
            double viewWidth = 0;
            if (!content->scalesPageToFit_ || !text ||
                std::sscanf(text.get(), "%lf %lf", &pageWidth, &viewWidth) != 2 ||
                pageWidth <= viewWidth || viewWidth <= 0) {
                return;
            }
            WebKitWebView* view = content->webView_.get();
            const double zoom = webkit_web_view_get_zoom_level(view) * viewWidth / pageWidth;
            webkit_web_view_set_zoom_level(view, std::clamp(zoom, kMinimumFitZoom, 1.0));
        },
        this);
}

// Scroll reports arrive as {y, h, vh}; the last one of a drag also has end: true. The
// script of each new document first says {ready: true} and is handed the view's settings.
void WebKitWebContent::onScrollMessage(WebKitUserContentManager*, JSCValue* message,
                                       gpointer self) {
    auto* content = static_cast<WebKitWebContent*>(self);
    if (!jsc_value_is_object(message)) {
        return;
    }
    if (jsc_value_object_has_property(message, "ready")) {
        if (content->bounces_ || content->reportsScrolling_ || content->insetTop_ != 0 ||
            content->insetBottom_ != 0) {
            content->configureScrolling(0);
        }
        return;
    }
    auto number = [message](const char* name) {
        GRefPtr<JSCValue> value = adoptGRef(jsc_value_object_get_property(message, name));
        return value && jsc_value_is_number(value.get()) ? jsc_value_to_double(value.get()) : 0.0;
    };
    GRefPtr<JSCValue> end = adoptGRef(jsc_value_object_get_property(message, "end"));
    const bool dragEnded = end && jsc_value_to_boolean(end.get());
    content->scrollMetrics_ = ScrollMetrics{number("y"), number("h"), number("vh")};
    const ScrollMetrics metrics = content->scrollMetrics_;
    WeakLifetime alive = content->lifetime_.weak();
    NestedWait::runOrDefer([content, metrics, dragEnded, alive] {
        if (!alive || !content->client_) {
            return;
        }
        content->client_->didScroll(metrics);
        if (alive && dragEnded && content->client_) {
            content->client_->didEndDragging();
        }
        if (alive) {
            content->flushPendingScripts();
        }
    });
}

gboolean WebKitWebContent::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    auto* content = static_cast<WebKitWebContent*>(self);
    if (NestedWait::depth() == 0) {
        content->decideNavigation(decision, type);
        return TRUE;
    }
    // Answered once the running wait for a script result has ended.
    auto held = retainGRef(decision);
    WeakLifetime alive = content->lifetime_.weak();
    NestedWait::runOrDefer([content, held, type, alive] {
        if (alive) {
            content->decideNavigation(held.get(), type);
        } else {
            webkit_policy_decision_ignore(held.get());
        }
    });
    return TRUE;
}

void WebKitWebContent::decideNavigation(WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    std::string url = webkit_uri_request_get_uri(request);
    NavigationType navigationType =
        toNavigationType(webkit_navigation_action_get_navigation_type(action));

    bool allow = client_ ? client_->shouldStartLoad(url, navigationType) : true;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // Pages run in one view; a link that asks for a new window opens in this one.
        webkit_policy_decision_ignore(decision);
        if (allow) {
            loadUrl(url);
        }
    } else if (allow) {
        webkit_policy_decision_use(decision);
    } else {
        flushPendingScripts();
        webkit_policy_decision_ignore(decision);
    }
    flushPendingScripts();
}

void WebKitWebContent::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* content = static_cast<WebKitWebContent*>(self);
    if (event == WEBKIT_LOAD_COMMITTED) {
        content->hasDocument_ = true;
        if (content->scalesPageToFit_) {
            webkit_web_view_set_zoom_level(content->webView_.get(), 1.0);
        }
    }
    if (event == WEBKIT_LOAD_FINISHED && content->scalesPageToFit_) {
        content->fitPageWidth();
    }
    if (event == WEBKIT_LOAD_REDIRECTED) {
        return;
    }
    WeakLifetime alive = content->lifetime_.weak();
    NestedWait::runOrDefer([content, event, alive] {
        if (!alive || !content->client_) {
            return;
        }
        if (event == WEBKIT_LOAD_STARTED) {
            content->loadFailed_ = false;
            content->client_->didStartLoad();
        } else if (event == WEBKIT_LOAD_COMMITTED) {
            content->client_->didCommitLoad();
        } else if (!content->loadFailed_) {
            content->client_->didFinishLoad();
        }
        // The client may have let the page view go.
        if (alive) {
            content->flushPendingScripts();
        }
    });
}

gboolean WebKitWebContent::onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* failingUri,
                                        GError* error, gpointer self) {
    auto* content = static_cast<WebKitWebContent*>(self);
    std::string description = error ? error->message : "";
    std::string uri = failingUri ? failingUri : "";
    WeakLifetime alive = content->lifetime_.weak();
    NestedWait::runOrDefer([content, description, uri, alive] {
        if (!alive) {
            return;
        }
        content->loadFailed_ = true;
        if (content->client_) {
            content->client_->didFailLoad(description, uri);
            content->flushPendingScripts();
        }
    });
    // The failure is the page's to handle; no error page is shown.
    return TRUE;
}

void WebKitWebContentFactory::setCookieAcceptPolicy(CookieAcceptPolicy policy) {
    WebKitCookieManager* cookies =
        webkit_network_session_get_cookie_manager(webkit_network_session_get_default());
    webkit_cookie_manager_set_accept_policy(cookies, toWebKit(policy));
}

std::unique_ptr<WebContentGroup> WebKitWebContentFactory::createGroup() {
    return std::make_unique<WebKitGroup>();
}

std::unique_ptr<WebContent> WebKitWebContentFactory::create(WebContentGroup* group) {
    auto* webkitGroup = dynamic_cast<WebKitGroup*>(group);
    WebKitWebView* related = webkitGroup ? webkitGroup->anyLiveMember() : nullptr;
    auto content = std::make_unique<WebKitWebContent>(related, options_);
    if (webkitGroup) {
        webkitGroup->add(content->webView());
    }
    return content;
}

}  // namespace tessera::gtk
