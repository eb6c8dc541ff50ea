#include "bridge/CBrowserWindow.h"

#include "bridge/Command.h"
#include "bridge/EUExManager.h"
#include "bridge/PageChannel.h"
#include "util/Format.h"
#include "util/Log.h"

namespace tessera {

CBrowserWindow::CBrowserWindow(PageChannel* view) : meBrwView(view) {}

CBrowserWindow::~CBrowserWindow() = default;

// 1. Without a view there is nothing to decide: allow.
// 2. The direct road: a navigation of type "other" to a command URL is the page asking
//    for the command at the head of its queue to run now. The navigation is refused and
//    the page hands that command over on the message road (only the page's own queue
//    can hold it: a frame of another origin navigating to a command URL runs nothing).
// 3. Every other request has the page hand over what it queued by hand, and is allowed.
// Nothing here waits for the page: the page may be waiting for this decision (a fragment
// navigation is decided while its script waits), so an answer could never come.
bool CBrowserWindow::webViewShouldStartLoad(const std::string& url, NavigationType type) {
    if (!meBrwView) {
        return true;
    }
    if (type == NavigationType::Other && dispatchCommandUrl(url, Road::Direct)) {
        return false;
    }
    flushCommandQueue();
    return true;
}

void CBrowserWindow::flushCommandQueue() {
    if (meBrwView && meBrwView->pageMayUseBridge()) {
        meBrwView->drainQueue();
    }
}

void CBrowserWindow::runCommandMessage(const std::string& url) {
    if (meBrwView) {
        dispatchCommandUrl(url, Road::Message);
    }
}

void CBrowserWindow::runCommand(const Command& command, bool undecodable) {
    if (!meBrwView) {
        return;
    }
    if (!meBrwView->pageMayUseBridge()) {
        consoleLog(format("the command %@ was refused: the page %@ may not use the plug-ins",
                          command.name(), meBrwView->curUrl()));
        return;
    }
    if (undecodable) {
        consoleLog(
            format("the command %@ was dropped: its arguments are not UTF-8 text", command.name()));
        return;
    }
    if (EUExManager* registry = meBrwView->pluginRegistry()) {
        registry->doAction(command);
    }
}

bool CBrowserWindow::dispatchCommandUrl(const std::string& url, Road road) {
    CommandUrl parsed = CommandUrl::parse(url);
    if (parsed.kind == CommandUrl::Kind::NotACommand ||
        parsed.kind == CommandUrl::Kind::Incomplete) {
        return false;
    }
    // A page that may not use the bridge (one a link led to, outside the application and
    // its allowed origins) never reaches a plug-in; its navigation to a command URL is
    // refused all the same, since no such address can be shown.
    if (!meBrwView->pageMayUseBridge()) {
        consoleLog(format("the command %@ was refused: the page %@ may not use the plug-ins",
                          parsed.writtenName, meBrwView->curUrl()));
        return true;
    }
    if (road == Road::Direct) {
        meBrwView->runQueueHead(url);
        return true;
    }
    if (parsed.kind == CommandUrl::Kind::Undecodable) {
        consoleLog(format("the command %@ was dropped: its arguments are not UTF-8 text",
                          parsed.writtenName));
        return true;
    }
    if (EUExManager* registry = meBrwView->pluginRegistry()) {
        registry->doAction(parsed.command);
    }
    return true;
}

}  // namespace tessera
