// The factory of WebKit page views: the application's own network session (its data under
// the home), groups of views that share one web process, the screen pages see, the cookie
// policy, and how pages are painted on a machine without a GPU.
#include <glib/gstdio.h>

#include <memory>
#include <vector>

#include "backends/gtk/WebKitWebContent.h"

namespace tessera::gtk {

namespace {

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

// Members of a group of page views that share one web process. New views are created
// related to any member that still lives; weak pointers forget members that died.
class WebKitGroup final : public WebContentGroup {
  public:
    GRefPtr<WebKitWebView> anyLiveMember() const {
        for (const auto& member : members_) {
            if (GRefPtr<WebKitWebView> view = member.get()) {
                return view;
            }
        }
        return {};
    }
    void add(WebKitWebView* view) {
        std::erase_if(members_, [](const auto& member) { return member.expired(); });
        members_.emplace_back(view);
    }

  private:
    std::vector<GWeakPtr<WebKitWebView>> members_;
};

// Whether the machine has a GPU that renders: a DRM render node. Without one, OpenGL is
// Mesa's software rasteriser.
bool hasRenderNode() {
    GDir* dri = g_dir_open("/dev/dri", 0, nullptr);
    if (!dri) {
        return false;
    }
    bool found = false;
    while (const char* name = g_dir_read_name(dri)) {
        if (g_str_has_prefix(name, "renderD")) {
            found = true;
            break;
        }
    }
    g_dir_close(dri);
    return found;
}

// WebKit paints pages with the GPU by default. On a machine without one (a virtual
// machine, a headless session, a build server) that GPU is the software rasteriser: slower
// than painting with the CPU, and every tile texture of every page lives in the web
// process's own memory, in a texture cache that keeps what closed pages used (300 windows
// opened and closed left about 230 MB there). Such machines paint with the CPU instead,
// unless the environment already chose. Web processes inherit the variable, so it is set
// before the first one starts.
void paintWithTheCpuWithoutAGpu() {
    static const bool decided = [] {
        if (!g_getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING") && !hasRenderNode()) {
            g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
        }
        return true;
    }();
    (void)decided;
}

}  // namespace

// The application's own session: its data and caches in the folder the options name, or
// nowhere. The engine's default session is shared by every program that uses it, so it
// is never used.
WebKitWebContentFactory::WebKitWebContentFactory(WebKitOptions options)
    : options_(std::move(options)) {
    paintWithTheCpuWithoutAGpu();
    if (options_.dataFolder.empty()) {
        session_ = adoptGRef(webkit_network_session_new_ephemeral());
        return;
    }
    const std::string data = options_.dataFolder + "/Data";
    const std::string caches = options_.dataFolder + "/Caches";
    g_mkdir_with_parents(data.c_str(), 0700);
    g_mkdir_with_parents(caches.c_str(), 0700);
    session_ = adoptGRef(webkit_network_session_new(data.c_str(), caches.c_str()));
    // Cookies are kept only where the session is told to keep them.
    const std::string cookies = data + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(
        webkit_network_session_get_cookie_manager(session_.get()), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

void WebKitWebContentFactory::setScreen(int width, int height, int angle) {
    screen_->width = width;
    screen_->height = height;
    screen_->angle = angle;
    for (WebKitWebContent* view : screen_->views) {
        view->showScreen(*screen_);
    }
}

void WebKitWebContentFactory::setCookieAcceptPolicy(CookieAcceptPolicy policy) {
    webkit_cookie_manager_set_accept_policy(
        webkit_network_session_get_cookie_manager(session_.get()), toWebKit(policy));
}

std::unique_ptr<WebContentGroup> WebKitWebContentFactory::createGroup() {
    return std::make_unique<WebKitGroup>();
}

std::unique_ptr<WebContent> WebKitWebContentFactory::create(WebContentGroup* group) {
    auto* webkitGroup = dynamic_cast<WebKitGroup*>(group);
    GRefPtr<WebKitWebView> related;
    if (webkitGroup) {
        related = webkitGroup->anyLiveMember();
    }
    auto content =
        std::make_unique<WebKitWebContent>(related.get(), session_.get(), options_, screen_);
    if (webkitGroup) {
        webkitGroup->add(content->webView());
    }
    return content;
}

}  // namespace tessera::gtk
