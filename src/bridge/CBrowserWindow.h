#pragma once

#include <string>

#include "platform/WebContent.h"
#include "util/Lifetime.h"

namespace tessera {

class EBrowserView;

// The navigation delegate of one browser view: the native end of the command bridge.
// Commands reach it on two roads: a navigation of type "other" to a command URL runs
// that command at once, and any other navigation request first drains the page's
// command queue.
class CBrowserWindow {
  public:
    // The view owns the delegate; the pointer is non-owning and may be null.
    explicit CBrowserWindow(EBrowserView* view);
    ~CBrowserWindow();
    CBrowserWindow(const CBrowserWindow&) = delete;
    CBrowserWindow& operator=(const CBrowserWindow&) = delete;

    // Asked before every navigation of the view, including the first load of each page;
    // true lets the navigation proceed.
    bool webViewShouldStartLoad(const std::string& url, NavigationType type);

    // Takes every command queued in the page when the drain starts and dispatches them
    // in queue order.
    void flushCommandQueue();

    EBrowserView* meBrwView = nullptr;

  private:
    // Hands a command URL taken from the page to the view's registry. Another scheme,
    // or fewer than three elements, is dropped without a word; a command whose
    // arguments are not UTF-8 text is dropped with one console line.
    void dispatchQueuedCommand(const std::string& url);

    // The history of obfuscated widgets: a main view records each page it is asked to
    // load in its window's history, so that pages loaded from decrypted text can be
    // revisited.
    void recordNavigationInHistory(const std::string& url);

    // Tells a running drain that a command destroyed this delegate.
    Lifetime lifetime_;
};

}  // namespace tessera
