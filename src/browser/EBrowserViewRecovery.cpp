// What a browser view does when the web process of its page dies: it loads the page again,
// as it was loaded, in a fresh process.
#include <utility>

#include "bridge/EUExManager.h"
#include "browser/EBrowserView.h"
#include "util/Format.h"
#include "util/Log.h"

namespace tessera {

namespace {

// A page that has had to be loaded again this often within this span is left dead when
// its process dies once more: it would only die again.
constexpr size_t kMaxRecoveries = 3;
constexpr std::chrono::seconds kRecoverySpan{60};

const char* describe(WebProcessEnd reason) {
    switch (reason) {
        case WebProcessEnd::ExceededMemoryLimit:
            return "was ended for using too much memory";
        case WebProcessEnd::Crashed:
        default:
            return "crashed";
    }
}

}  // namespace

// A page loaded from an address is shown again from the address it committed with (after
// its redirects); a page loaded as text from that text. A page the page itself navigated
// to has no load of ours behind it: it is an address, unless it is a text page reloading
// itself (it commits its base address again and is still the text).
void EBrowserView::notePageShown() {
    std::optional<PageSource> requested = std::exchange(mRequestedPage, std::nullopt);
    if (requested && requested->text) {
        mShownPage = std::move(requested);
        return;
    }
    if (!requested && mShownPage && mShownPage->text && mShownPage->baseUrl == mCommittedUrl) {
        return;
    }
    std::string address = mCommittedUrl.empty() && requested ? requested->page : mCommittedUrl;
    mShownPage = PageSource{false, std::move(address), {}};
}

// 1. The page went with its process: it is not loaded, its token is void, and its
//    plug-ins release what it opened, as at a page change. Statements still on their way
//    stay bound to the dead page's token, so none lands in the page that follows.
// 2. What is shown again: the load asked for and not yet committed, or the page shown.
//    A view that never asked for a page has nothing to show again.
// 3. A page that has come back kMaxRecoveries times within kRecoverySpan is left.
// 4. Otherwise it loads again like any new load: a new token, the bridge at its document
//    start, uexOnload when it has loaded. One console line says why.
void EBrowserView::webProcessDidTerminate(WebProcessEnd reason) {
    mFlag &= ~F_EBRW_VIEW_FLAG_LOAD_FINISHED;
    mPageToken.clear();
    if (meUExManager) {
        meUExManager->notifyDocChange();
    }
    std::optional<PageSource> page = mRequestedPage ? mRequestedPage : mShownPage;
    if (!page) {
        consoleLog(format("the web process of the view %@ %@; it had no page to show again",
                          muexObjName, describe(reason)));
        return;
    }
    const std::string shown = !page->text             ? page->page
                              : page->baseUrl.empty() ? std::string("about:blank")
                                                      : page->baseUrl;
    const auto now = std::chrono::steady_clock::now();
    while (!mRecoveries.empty() && now - mRecoveries.front() >= kRecoverySpan) {
        mRecoveries.pop_front();
    }
    if (mRecoveries.size() >= kMaxRecoveries) {
        consoleLog(
            format("the web process of the view %@ %@; its page %@ is not loaded again: "
                   "it died %d times within %d seconds",
                   muexObjName, describe(reason), shown, static_cast<int>(mRecoveries.size()) + 1,
                   static_cast<int>(kRecoverySpan.count())));
        return;
    }
    mRecoveries.push_back(now);
    consoleLog(format("the web process of the view %@ %@; its page %@ is loaded again", muexObjName,
                      describe(reason), shown));
    // The page shown from an address comes back in its place in the history; a new load
    // of it would add a step.
    if (page->text) {
        loadWithData(page->page, page->baseUrl);
    } else if (mRequestedPage || !content_->reload()) {
        loadWithUrl(page->page);
    }
}

}  // namespace tessera
