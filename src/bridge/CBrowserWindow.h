#pragma once

#include <string>

#include "platform/WebContent.h"
#include "util/Lifetime.h"

namespace tessera {

class PageChannel;

// The navigation delegate of one browser view: the native end of the command bridge.
// Commands reach it on two roads: a navigation of type "other" to a command URL runs
// that command at once, and any other navigation request first drains the page's
// command queue. Both roads read the URL once into a Command and dispatch it the same way.
class CBrowserWindow {
  public:
    // The view owns the delegate; the pointer is non-owning and may be null.
    explicit CBrowserWindow(PageChannel* view);
    ~CBrowserWindow();
    CBrowserWindow(const CBrowserWindow&) = delete;
    CBrowserWindow& operator=(const CBrowserWindow&) = delete;

    // Asked before every navigation of the view, including the first load of each page;
    // true lets the navigation proceed. Only a command run on the direct road refuses it.
    bool webViewShouldStartLoad(const std::string& url, NavigationType type);

    // Takes every command queued in the page when the drain starts and dispatches them
    // in queue order.
    void flushCommandQueue();

    PageChannel* meBrwView = nullptr;

  private:
    // Which road a command URL came by.
    enum class Road { Direct, Queue };

    // Hands a command URL taken from the page to the view's registry and says whether it
    // was a command of its own (one that the direct road runs instead of navigating).
    // Another scheme, or a URL without an object and a method, is no command and is left
    // alone; a command whose arguments are not UTF-8 text is dropped with one console
    // line. A command taken on the direct road drops the head of the page's queue first,
    // where the page put it before asking for it.
    bool dispatchCommandUrl(const std::string& url, Road road);

    // Tells a running drain that a command destroyed this delegate.
    Lifetime lifetime_;
};

}  // namespace tessera
