#include "bridge/CBrowserWindow.h"

#include <string_view>

#include "bridge/EUExManager.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWindow.h"
#include "util/BUtility.h"
#include "util/Format.h"
#include "util/Log.h"

namespace tessera {

namespace {

constexpr std::string_view kCommandScheme = "uex";

// The scheme of a URL text as written, or an empty text when it has none. Only used to
// tell a command that cannot be decoded from a text that is not a command at all.
std::string_view schemeOf(std::string_view url) {
    size_t colon = url.find(':');
    return colon == std::string_view::npos ? std::string_view{} : url.substr(0, colon);
}

// "object.method" of a command URL, for messages; the arguments are left out, they may
// carry secrets.
std::string_view commandNameOf(std::string_view url) {
    size_t start = url.find("://");
    if (start == std::string_view::npos) {
        return {};
    }
    std::string_view rest = url.substr(start + 3);
    return rest.substr(0, rest.find_first_of("/?#"));
}

void reportUndecodableCommand(std::string_view url) {
    consoleLog(
        format("the command %@ was dropped: its arguments are not UTF-8 text", commandNameOf(url)));
}

}  // namespace

CBrowserWindow::CBrowserWindow(EBrowserView* view) : meBrwView(view) {}

CBrowserWindow::~CBrowserWindow() = default;

// 1. Without a view there is nothing to decide: allow.
// 2. The direct road: a navigation of type "other" to a command URL is the page asking
//    for the command at the head of its queue to run now. Drop that head, run the
//    command and refuse the navigation.
// 3. Every other request drains the page's queue first.
// 4. Only a window's main view keeps a navigation history.
// 5. Record the navigation in the history of an obfuscated widget.
bool CBrowserWindow::webViewShouldStartLoad(const std::string& url, NavigationType type) {
    if (!meBrwView) {
        return true;
    }
    if (type == NavigationType::Other && schemeOf(url) == kCommandScheme) {
        std::optional<CommandArray> command = BUtility::convertToArray(url);
        if (!command) {
            // The page queued this command before asking for it, so its queue head is
            // dropped all the same; otherwise every later command would be off by one.
            meBrwView->evaluateScript("uex.queue.commands.shift();");
            reportUndecodableCommand(url);
            return false;
        }
        if (command->size() > 2) {
            meBrwView->evaluateScript("uex.queue.commands.shift();");
            if (meBrwView->meUExManager) {
                meBrwView->meUExManager->doAction(*command);
            }
            return false;
        }
    }
    WeakLifetime alive = lifetime_.weak();
    flushCommandQueue();
    if (!alive) {
        return true;
    }
    if (meBrwView->mType != F_EBRW_VIEW_TYPE_MAIN) {
        return true;
    }
    recordNavigationInHistory(url);
    return true;
}

void CBrowserWindow::flushCommandQueue() {
    if (!meBrwView) {
        return;
    }
    // The count is read once: commands the page queues while this drain runs (from
    // callbacks of the commands being run) wait for the next drain.
    int count =
        intValue(meBrwView->stringByEvaluatingJavaScriptFromString("uex.queue.commands.length;"));
    WeakLifetime alive = lifetime_.weak();
    for (int i = 0; i < count; ++i) {
        std::string url =
            meBrwView->stringByEvaluatingJavaScriptFromString("uex.queue.commands.shift()[0];");
        dispatchQueuedCommand(url);
        // A command may have closed the view, and this delegate with it.
        if (!alive) {
            return;
        }
    }
}

void CBrowserWindow::dispatchQueuedCommand(const std::string& url) {
    if (schemeOf(url) != kCommandScheme) {
        return;
    }
    std::optional<CommandArray> command = BUtility::convertToArray(url);
    if (!command) {
        reportUndecodableCommand(url);
        return;
    }
    if (command->size() <= 2 || !meBrwView->meUExManager) {
        return;
    }
    meBrwView->meUExManager->doAction(*command);
}

// Pages loaded as links inside a page of an obfuscated widget enter the window's history
// as plain addresses. Loads the system made itself (deciphered pages, going back and
// forward) have already entered their address, so a request for the current entry's
// address adds nothing.
void CBrowserWindow::recordNavigationInHistory(const std::string& url) {
    // Only windows of obfuscated widgets keep a history of their own.
    EBrowserWindow* window = meBrwView->meBrwWnd;
    if (!window || !window->meBrwHistory) {
        return;
    }
    // The bridge script's hidden frame starts as about:blank; that is no page of the
    // widget and must not become a step of its history.
    if (url.rfind("about:", 0) == 0) {
        return;
    }
    const EBrowserHistoryEntry* current = window->curHisEntry();
    if (current && current->mUrl == url) {
        return;
    }
    window->addHisEntry(EBrowserHistoryEntry(url, false));
}

}  // namespace tessera
