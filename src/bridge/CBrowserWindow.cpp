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
//    for the command at the head of its queue to run now. Drop that head, run the
//    command and refuse the navigation.
// 3. Every other request drains the page's queue first, and is allowed.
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
    if (!meBrwView) {
        return;
    }
    // The count is read once: commands the page queues while this drain runs (from
    // callbacks of the commands being run) wait for the next drain.
    int count = meBrwView->queueLength();
    WeakLifetime alive = lifetime_.weak();
    for (int i = 0; i < count; ++i) {
        dispatchCommandUrl(meBrwView->takeQueueHead(), Road::Queue);
        // A command may have closed the view, and this delegate with it.
        if (!alive) {
            return;
        }
    }
}

bool CBrowserWindow::dispatchCommandUrl(const std::string& url, Road road) {
    CommandUrl parsed = CommandUrl::parse(url);
    switch (parsed.kind) {
        case CommandUrl::Kind::NotACommand:
        case CommandUrl::Kind::Incomplete:
            return false;
        case CommandUrl::Kind::Undecodable:
            // On the direct road the page queued this command before asking for it, so its
            // queue head is dropped all the same; otherwise every later command would be off
            // by one.
            if (road == Road::Direct) {
                meBrwView->dropQueueHead();
            }
            consoleLog(format("the command %@ was dropped: its arguments are not UTF-8 text",
                              parsed.writtenName));
            return true;
        case CommandUrl::Kind::Command:
            if (road == Road::Direct) {
                meBrwView->dropQueueHead();
            }
            if (EUExManager* registry = meBrwView->pluginRegistry()) {
                registry->doAction(parsed.command);
            }
            return true;
    }
    return false;
}

}  // namespace tessera
