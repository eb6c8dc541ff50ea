#include "backends/gtk/WebKitWebContent.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "backends/gtk/NestedWait.h"
#include "backends/gtk/PageConsoleScript.h"
#include "backends/gtk/PageScrollScript.h"
#include "platform/Dialogs.h"
#include "platform/MainLoop.h"
#include "platform/Platform.h"
#include "util/AppEnvironment.h"
#include "util/Log.h"

namespace tessera::gtk {

namespace {

// A script result is waited for at most this long; a hung web process must not hang
// the application.
constexpr std::chrono::milliseconds kResultTimeout{15000};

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

// Turns on one of the engine's features by its name, where the engine has it.
void enableFeature(WebKitSettings* settings, const char* identifier) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (g_strcmp0(webkit_feature_get_identifier(feature), identifier) == 0) {
            webkit_settings_set_feature_enabled(settings, feature, TRUE);
            break;
        }
    }
    webkit_feature_list_unref(features);
}

struct PendingResult {
    bool done = false;
    std::string text;
};

}  // namespace

WebKitWebContent::WebKitWebContent(WebKitWebView* relatedView, WebKitNetworkSession* session,
                                   const WebKitOptions& options, std::shared_ptr<PageScreen> screen)
    : contentManager_(adoptGRef(webkit_user_content_manager_new())), screen_(std::move(screen)) {
    // Each view has its own content manager: scroll reports must name the view they
    // come from.
    // A related view takes its network session from the view it is related to.
    GtkWidget* widget =
        relatedView
            ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", relatedView,
                                      "user-content-manager", contentManager_.get(), nullptr))
            : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session,
                                      "user-content-manager", contentManager_.get(), nullptr));
    webView_ = retainGRef(WEBKIT_WEB_VIEW(widget));

    webkit_user_content_manager_register_script_message_handler(
        contentManager_.get(), kScrollMessageHandler, kScrollScriptWorld);
    std::string signal = std::string("script-message-received::") + kScrollMessageHandler;
    scrollHandler_ = SignalConnection::connect(contentManager_.get(), signal.c_str(),
                                               G_CALLBACK(onScrollMessage), this);
    // The bridge's handler lives in the page's own world, where the bridge script runs.
    // Script messages are not subject to the page's Content-Security-Policy and need no
    // frame or navigation.
    webkit_user_content_manager_register_script_message_handler(contentManager_.get(),
                                                                kBridgeMessageHandler, nullptr);
    std::string bridgeSignal = std::string("script-message-received::") + kBridgeMessageHandler;
    bridgeHandler_ = SignalConnection::connect(contentManager_.get(), bridgeSignal.c_str(),
                                               G_CALLBACK(onBridgeMessage), this);
    // The page console: its console calls and uncaught errors, from every frame.
    webkit_user_content_manager_register_script_message_handler(contentManager_.get(),
                                                                kConsoleMessageHandler, nullptr);
    std::string consoleSignal = std::string("script-message-received::") + kConsoleMessageHandler;
    consoleHandler_ = SignalConnection::connect(contentManager_.get(), consoleSignal.c_str(),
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

    screen_->views.push_back(this);
    showScreen(*screen_);

    WebKitSettings* settings = webkit_web_view_get_settings(webView_.get());
    // Widget pages are local files that read their own resources.
    webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, options.inspector);
    // window.open reaches the navigation decision (a new-window action), which hands web
    // addresses to the user's browser; no second page view is ever made.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    // A page whose view is not on screen (its window covered by another, the main frame
    // behind the start image) is hidden for the engine: it hears visibilitychange, its
    // animations stop and its timers are throttled, the longer it stays hidden the more,
    // as a browser does with background tabs. Shown again, it runs at full speed.
    enableFeature(settings, "HiddenPageDOMTimerThrottlingAutoIncreases");
    GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(webView_.get(), &clear);

    handlers_.push_back(SignalConnection::connect(webView_.get(), "decide-policy",
                                                  G_CALLBACK(onDecidePolicy), this));
    handlers_.push_back(
        SignalConnection::connect(webView_.get(), "load-changed", G_CALLBACK(onLoadChanged), this));
    handlers_.push_back(
        SignalConnection::connect(webView_.get(), "load-failed", G_CALLBACK(onLoadFailed), this));
    handlers_.push_back(
        SignalConnection::connect(webView_.get(), "create", G_CALLBACK(onCreate), this));
    handlers_.push_back(SignalConnection::connect(webView_.get(), "web-process-terminated",
                                                  G_CALLBACK(onWebProcessTerminated), this));
    handlers_.push_back(SignalConnection::connect(webView_.get(), "script-dialog",
                                                  G_CALLBACK(onScriptDialog), this));
    if (!options.inspector) {
        handlers_.push_back(SignalConnection::connect(webView_.get(), "context-menu",
                                                      G_CALLBACK(onContextMenu), nullptr));
    }
}

WebKitWebContent::~WebKitWebContent() {
    // Nothing on its way reaches this view any more, then no signal does, then the page
    // can post nothing more.
    lifetime_.invalidate();
    g_cancellable_cancel(cancellable_.get());
    handlers_.clear();
    scrollHandler_.disconnect();
    bridgeHandler_.disconnect();
    consoleHandler_.disconnect();
    webkit_user_content_manager_unregister_script_message_handler(contentManager_.get(),
                                                                  kConsoleMessageHandler, nullptr);
    webkit_user_content_manager_unregister_script_message_handler(contentManager_.get(),
                                                                  kBridgeMessageHandler, nullptr);
    webkit_user_content_manager_unregister_script_message_handler(
        contentManager_.get(), kScrollMessageHandler, kScrollScriptWorld);
    if (documentStartScript_) {
        webkit_user_script_unref(documentStartScript_);
    }
    if (screenScript_) {
        webkit_user_script_unref(screenScript_);
    }
    std::erase(screen_->views, this);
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

bool WebKitWebContent::reload() {
    if (!webkit_back_forward_list_get_current_item(
            webkit_web_view_get_back_forward_list(webView_.get()))) {
        return false;
    }
    webkit_web_view_reload(webView_.get());
    return true;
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

// The content manager hands its scripts to the web process before the navigation it is
// asked about next goes on, so the script set here is the one every page that starts
// from now on runs, until it is replaced. Only the top document runs it: frames of other
// origins inside a page get nothing.
bool WebKitWebContent::setDocumentStartScript(const std::string& script) {
    if (documentStartScript_) {
        webkit_user_content_manager_remove_script(contentManager_.get(), documentStartScript_);
        webkit_user_script_unref(documentStartScript_);
        documentStartScript_ = nullptr;
    }
    if (script.empty()) {
        return true;
    }
    documentStartScript_ =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(contentManager_.get(), documentStartScript_);
    return true;
}

namespace {

// The screen a page sees is the device's, not the X screen: its sides, the same as the
// available ones (the application has the whole screen), and an orientation that says
// "change" when the device turns. The page's world is the only place screen can be
// given; __tesseraScreen is how the page view tells a page of a turn.
constexpr char kScreenScript[] = R"JS((function(){
var s={w:%d,h:%d,a:%d};
function type(){return (s.a===0?'portrait-primary':s.a===180?'portrait-secondary':s.a===90?'landscape-primary':'landscape-secondary');}
var o=new EventTarget();o.onchange=null;
Object.defineProperty(o,'type',{get:type});
Object.defineProperty(o,'angle',{get:function(){return s.a;}});
var p=Screen.prototype;
function side(g){return {get:g,configurable:true};}
Object.defineProperty(p,'width',side(function(){return s.w;}));
Object.defineProperty(p,'height',side(function(){return s.h;}));
Object.defineProperty(p,'availWidth',side(function(){return s.w;}));
Object.defineProperty(p,'availHeight',side(function(){return s.h;}));
Object.defineProperty(p,'orientation',side(function(){return o;}));
Object.defineProperty(window,'__tesseraScreen',{value:function(w,h,a){
var turned=a!==s.a;s.w=w;s.h=h;s.a=a;
if(turned){var e=new Event('change');if(typeof o.onchange==='function'){o.onchange(e);}o.dispatchEvent(e);}
}});
})();)JS";

}  // namespace

void WebKitWebContent::showScreen(const PageScreen& screen) {
    char script[sizeof kScreenScript + 48];
    std::snprintf(script, sizeof script, kScreenScript, screen.width, screen.height, screen.angle);
    if (screenScript_) {
        webkit_user_content_manager_remove_script(contentManager_.get(), screenScript_);
        webkit_user_script_unref(screenScript_);
    }
    screenScript_ =
        webkit_user_script_new(script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(contentManager_.get(), screenScript_);
    if (hasDocument_) {
        char update[96];
        std::snprintf(update, sizeof update,
                      "if(window.__tesseraScreen){window.__tesseraScreen(%d,%d,%d);}", screen.width,
                      screen.height, screen.angle);
        webkit_web_view_evaluate_javascript(webView_.get(), update, -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
    }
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
    OwnedSource timeout = OwnedSource::timeout(kResultTimeout, [&timedOut] { timedOut = true; });
    while (!result->done && !timedOut) {
        g_main_context_iteration(nullptr, TRUE);
    }
    timeout.cancel();
    if (timedOut) {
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
        webkit_policy_decision_ignore(decision);
        if (allow) {
            openElsewhere(url);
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

// The page has no document any more: nothing can be asked of it until a load commits
// again. An end the page view caused itself is nobody's news.
void WebKitWebContent::onWebProcessTerminated(WebKitWebView*,
                                              WebKitWebProcessTerminationReason reason,
                                              gpointer self) {
    auto* content = static_cast<WebKitWebContent*>(self);
    content->hasDocument_ = false;
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        return;
    }
    const WebProcessEnd end = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                  ? WebProcessEnd::ExceededMemoryLimit
                                  : WebProcessEnd::Crashed;
    content->deliverLater(
        [content, end](const WeakLifetime&) { content->client_->webProcessDidTerminate(end); });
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
