#pragma once

#include <string>

#include "platform/WebContent.h"

namespace tessera {

class PageChannel;
struct Command;

// The navigation delegate of one browser view: the native end of the command bridge.
// Commands reach it on three roads: the message road (the bridge script hands each
// command URL to a script message handler; the view checks that the message comes from
// the page shown now and passes it on), a navigation of type "other" to a command URL,
// which runs that command at once, and the page's command queue, which any other
// navigation request has the page hand over on the message road. All roads read the URL
// once into a Command (the message road also takes commands as the page's values, already
// read by bridge/CommandMessage) and dispatch it the same way, and only for a page that
// may use the bridge.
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

    // Has the page hand every command it queued by hand over on the message road, in
    // queue order. Does not wait: the commands arrive as messages.
    void flushCommandQueue();

    // Runs a command URL that came on the message road from the page shown now.
    void runCommandMessage(const std::string& url);
    // Runs a command that came on the message road as the page's values, from the page
    // shown now, checked as its URL form would be (bridge/CommandMessage): refused with
    // one console line for a page that may not use the bridge, dropped with one when its
    // arguments were not UTF-8 text.
    void runCommand(const Command& command, bool undecodable);

    PageChannel* meBrwView = nullptr;

  private:
    // Which road a command URL came by.
    enum class Road { Direct, Message };

    // Hands a command URL taken from the page to the view's registry and says whether it
    // was a command of its own (one that the direct road runs instead of navigating).
    // Another scheme, or a URL without an object and a method, is no command and is left
    // alone; a command whose arguments are not UTF-8 text is dropped with one console
    // line; a command of a page that may not use the bridge is refused with one console
    // line. A command taken on the direct road drops the head of the page's queue first,
    // where the page put it before asking for it.
    bool dispatchCommandUrl(const std::string& url, Road road);
};

}  // namespace tessera
