// The factory of WebKit page views: groups of views that share one web process, and the
// cookie policy of the network session they all use.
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

}  // namespace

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
