// What the page view tells its browser view: navigation decisions, load events, command
// messages and scrolling. After each of them the statements it collected go to the page.
#include "bridge/CBrowserWindow.h"
#include "bridge/Command.h"
#include "bridge/CommandMessage.h"
#include "browser/EBrowserHistory.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWindow.h"
#include "util/Format.h"
#include "util/Log.h"

namespace tessera {

// --- The bridge's page channel ---------------------------------------------------------

// 1. The delegate decides: it runs a command the navigation brings, or drains the page's
//    command queue and lets the navigation proceed.
// 2. A command may have closed the view: then nothing more is done.
// 3. Only a window's main view keeps a navigation history; it records an allowed
//    navigation there.
// 4. What the decision said to the page (the drain, the queue's head) is sent before the
//    decision is answered.
bool EBrowserView::shouldStartLoad(const std::string& url, NavigationType type) {
    if (!mcBrwWnd) {
        return true;
    }
    WeakLifetime alive = lifetime_.weak();
    bool allow = mcBrwWnd->webViewShouldStartLoad(url, type);
    if (!alive) {
        return allow;
    }
    if (allow && mType == F_EBRW_VIEW_TYPE_MAIN) {
        recordNavigationInHistory(url);
    }
    if (batcher_) {
        batcher_->flush();
    }
    return allow;
}

// Pages loaded as links inside a page of an obfuscated widget enter the window's history
// as plain addresses. Loads the system made itself (deciphered pages, going back and
// forward) have already entered their address, so a request for the current entry's
// address adds nothing.
void EBrowserView::recordNavigationInHistory(const std::string& url) {
    // Only windows of obfuscated widgets keep a history of their own.
    if (!meBrwWnd || !meBrwWnd->meBrwHistory) {
        return;
    }
    // The bridge script's hidden frame starts as about:blank; that is no page of the
    // widget and must not become a step of its history.
    if (url.rfind("about:", 0) == 0) {
        return;
    }
    const EBrowserHistoryEntry* current = meBrwWnd->curHisEntry();
    if (current && current->mUrl == url) {
        return;
    }
    meBrwWnd->addHisEntry(EBrowserHistoryEntry(url, false));
}

// --- End of the page channel -----------------------------------------------------------

template <typename Event>
void EBrowserView::handleEvent(Event&& event) {
    WeakLifetime alive = lifetime_.weak();
    event();
    if (alive && batcher_) {
        batcher_->flush();
    }
}

void EBrowserView::didStartLoad() {
    handleEvent([this] { notifyPageStart(); });
}

void EBrowserView::didCommitLoad() {
    handleEvent([this] { notifyPageCommit(); });
}

void EBrowserView::didFinishLoad() {
    handleEvent([this] { notifyPageFinish(); });
}

void EBrowserView::didScroll(const ScrollMetrics& metrics) {
    handleEvent([&] { mPullToRefresh.scrollChanged(metrics); });
}

void EBrowserView::didEndDragging() {
    handleEvent([this] { mPullToRefresh.dragEnded(); });
}

void EBrowserView::didReceiveCommandMessage(const std::string& pageToken, const std::string& url) {
    handleEvent([&] { runCommandMessage(pageToken, url); });
}

// The statements the commands of one message collect go together; a command may close
// the view.
void EBrowserView::didReceiveCommandMessages(const std::string& pageToken,
                                             const std::vector<std::string>& urls) {
    WeakLifetime alive = lifetime_.weak();
    handleEvent([&] {
        for (const std::string& url : urls) {
            if (!alive) {
                return;
            }
            runCommandMessage(pageToken, url);
        }
    });
}

// The bridge script's own messages: commands as values or as URLs, run in the page's
// order, checked as the URL form is (refused unless the token is the page's; see
// runCommandMessage).
void EBrowserView::didReceiveBridgeMessage(PostedValue posted) {
    CommandMessage message = CommandMessage::read(std::move(posted));
    if (!message.refusal.empty()) {
        consoleLog("a bridge message was refused: " + message.refusal);
        return;
    }
    WeakLifetime alive = lifetime_.weak();
    handleEvent([&] {
        for (const CommandMessage::Entry& entry : message.entries) {
            if (!alive) {
                return;
            }
            if (!entry.command) {
                runCommandMessage(message.pageToken, entry.url);
            } else if (mPageToken.empty() || message.pageToken != mPageToken) {
                consoleLog(
                    format("the command %@ was refused: it does not come from the page shown now",
                           entry.command->name()));
            } else if (mcBrwWnd) {
                mcBrwWnd->runCommand(*entry.command, entry.undecodable);
            }
        }
    });
}

// A message counts only with the token of the page shown now: one of a page that has gone
// (its successor has committed) would run against the new page's state, and one without
// the token comes from a frame or page that was never given the bridge.
void EBrowserView::runCommandMessage(const std::string& pageToken, const std::string& url) {
    if (mPageToken.empty() || pageToken != mPageToken) {
        CommandUrl parsed = CommandUrl::parse(url);
        consoleLog(format("the command %@ was refused: it does not come from the page shown now",
                          parsed.writtenName.empty() ? std::string("(none)") : parsed.writtenName));
        return;
    }
    if (mcBrwWnd) {
        mcBrwWnd->runCommandMessage(url);
    }
}

void EBrowserView::didFailLoad(const std::string& description, const std::string& failingUrl) {
    KPNSLog("page loaded failed! Error - %@ %@", description, failingUrl);
    handleEvent([this] { notifyPageError(); });
}

}  // namespace tessera
