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
    // A statement bound to a page token runs inside a test for it, so one that arrives
    // after its page has gone (the page view already shows the next document) does
    // nothing.
    std::string bound = pageToken_.empty() ? script
                                           : "if(window.__uexPageToken==='" + pageToken_ + "'){\n" +
                                                 script + "\n}\n";
    webkit_web_view_evaluate_javascript(webView_.get(), bound.data(),
                                        static_cast<gssize>(bound.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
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
        evaluate("Object.defineProperty(window,'__uexPageToken',{value:'" + token +
                 "',configurable:true,enumerable:false,writable:false});");
    }
    pageToken_ = token;
}

void WebKitWebContent::deliverLater(std::function<void(const WeakLifetime& alive)> delivery) {
    WeakLifetime alive = lifetime_.weak();
    NestedWait::runOrDefer([this, alive, delivery = std::move(delivery)] {
        if (alive && client_) {
            delivery(alive);
        }
    });
}

std::string WebKitWebContent::evaluateForResult(const std::string& script) {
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
    content->deliverLater([content, texts = std::move(texts)](const WeakLifetime&) {
        content->client_->didReceiveCommandMessages(
            texts[0], std::vector<std::string>(texts.begin() + 1, texts.end()));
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
    content->deliverLater([content, line = std::move(line)](const WeakLifetime&) {
        content->client_->didLogConsoleMessage(line);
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
        webkit_policy_decision_ignore(decision);
    }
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
    content->deliverLater([content, event](const WeakLifetime&) {
        if (event == WEBKIT_LOAD_STARTED) {
            content->loadFailed_ = false;
            content->client_->didStartLoad();
        } else if (event == WEBKIT_LOAD_COMMITTED) {
            content->client_->didCommitLoad();
        } else if (!content->loadFailed_) {
            content->client_->didFinishLoad();
        }
    });
}

gboolean WebKitWebContent::onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* failingUri,
                                        GError* error, gpointer self) {
    auto* content = static_cast<WebKitWebContent*>(self);
    std::string description = error ? error->message : "";
    std::string uri = failingUri ? failingUri : "";
    content->deliverLater([content, description, uri](const WeakLifetime&) {
        content->loadFailed_ = true;
        content->client_->didFailLoad(description, uri);
    });
    // The failure is the page's to handle; no error page is shown.
    return TRUE;
}

}  // namespace tessera::gtk
