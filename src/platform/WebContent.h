#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tessera {

// The navigation types a page's navigation request comes with.
enum class NavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

// The scroll state of a page, as the page view reports it.
struct ScrollMetrics {
    double offsetY = 0;
    double contentHeight = 0;
    double viewportHeight = 0;
};

// A line of a page's console, or an uncaught error of its scripts.
struct ConsoleMessage {
    // log, info, warn, error, debug; uncaught for an error no script caught.
    std::string level;
    std::string text;
    // The address of the script and the line the call or the error came from, when known.
    std::string source;
    int line = 0;
};

// A value a page posted on the bridge's message road, as the page view read it: a text
// (UTF-8 as the engine converted it, so not necessarily checked), a list of values, or
// anything else. The page view reads lists two levels deep; deeper ones are Other.
struct PostedValue {
    enum class Kind { Text, List, Other };
    Kind kind = Kind::Other;
    std::string text;
    std::vector<PostedValue> items;

    static PostedValue ofText(std::string text) { return {Kind::Text, std::move(text), {}}; }
    static PostedValue ofList(std::vector<PostedValue> items) {
        return {Kind::List, {}, std::move(items)};
    }
};

// Why a page's web process ended without the page view asking for it.
enum class WebProcessEnd {
    Crashed,
    // The engine ended it for using more memory than it allows.
    ExceededMemoryLimit,
};

// Told about a page's navigations and loads. All calls arrive on the main thread, never
// while a nested wait for a script result is running (they are held until it ends).
class WebContentClient {
  public:
    virtual ~WebContentClient() = default;
    // Asked before every navigation, including the first load of each page; true lets
    // it proceed.
    virtual bool shouldStartLoad(const std::string& url, NavigationType type) = 0;
    virtual void didStartLoad() = 0;
    // The new page has replaced the old one: from here on the page view shows the new
    // document (the old one has heard pagehide and unload and can issue nothing more).
    // A load that fails before this point leaves the old page in place.
    virtual void didCommitLoad() {}
    virtual void didFinishLoad() = 0;
    virtual void didFailLoad(const std::string& description, const std::string& failingUrl) = 0;
    // The page scrolled, or the user dragged its content beyond an edge (offsetY below 0
    // or past contentHeight - viewportHeight); then the user let go of the drag.
    // A command URL the bridge script handed over on the message road, with the page
    // token it was given (see WebContent::setPageToken). Arrives in order with the load
    // events: a page's messages come before the commit of the page that follows it.
    virtual void didReceiveCommandMessage(const std::string& /*pageToken*/,
                                          const std::string& /*url*/) {}
    // Several command URLs the page posted in one message, in order. A client that a
    // command may destroy overrides this and stops when it goes.
    virtual void didReceiveCommandMessages(const std::string& pageToken,
                                           const std::vector<std::string>& urls) {
        for (const std::string& url : urls) {
            didReceiveCommandMessage(pageToken, url);
        }
    }
    // A message the bridge script posted on the message road, as it came (read by
    // bridge/CommandMessage: the page token, then commands as command URLs or as the
    // page's own values). A page view that posts values calls this instead of the two
    // above.
    virtual void didReceiveBridgeMessage(PostedValue /*message*/) {}
    virtual void didScroll(const ScrollMetrics& /*metrics*/) {}
    virtual void didEndDragging() {}
    // The page wrote to its console, or one of its scripts threw an error nothing caught.
    virtual void didLogConsoleMessage(const ConsoleMessage& /*message*/) {}
    // The web process that showed the page has gone (it crashed or was ended for its
    // memory): the page is dead, shows nothing and runs nothing until the page view
    // loads again, which starts a new process. Not told when the page view itself ended
    // the process (the view is going).
    virtual void webProcessDidTerminate(WebProcessEnd /*reason*/) {}
};

// One page view. Script statements whose result is not read are sent in order without
// waiting; evaluateForResult waits for its answer (in a nested main loop on the real
// engine) after everything sent before it has run.
class WebContent {
  public:
    virtual ~WebContent() = default;

    virtual void setClient(WebContentClient* client) = 0;

    virtual void loadUrl(const std::string& url) = 0;
    virtual void loadHtml(const std::string& html, const std::string& baseUrl) = 0;
    virtual void stopLoading() = 0;
    // Loads the page shown again, its files read afresh rather than from a cache (the
    // development runner's reload after a source changed).
    virtual void reloadFromOrigin() {}
    // Loads the page shown again in its place in the history (a new web process when its
    // own has died); false when there is no such page, and nothing is done.
    virtual bool reload() { return false; }

    virtual void evaluate(const std::string& script) = 0;
    // Whether each evaluation costs a trip to another process. The core then collects
    // the statements of a turn of the main loop, binds them to their page token itself
    // and hands them over as one script with evaluate() (see browser/StatementBatcher);
    // setPageToken is not called then.
    virtual bool wantsStatementBatches() const { return false; }
    // Binds the statements sent with evaluate() from now on to the page that holds this
    // token (an empty token binds them to whatever page is shown): a statement that
    // reaches the page view after its page has gone is dropped there, never run in the
    // page that followed. The page learns its token first, before any statement bound to
    // it, as window.__uexPageToken, where the bridge script finds it.
    virtual void setPageToken(const std::string& token) = 0;
    // From now on the top document of every page that starts in this page view runs the
    // script first, at its document start, in the page's own script world, before any
    // script of the page. A later call replaces it for the pages that start after it; an
    // empty script gives none. False when the page view cannot (nothing is run then).
    virtual bool setDocumentStartScript(const std::string& /*script*/) { return false; }
    // The result as text: strings as they are, numbers in their script form; anything
    // else (undefined, objects, exceptions) gives an empty text.
    virtual std::string evaluateForResult(const std::string& script) = 0;

    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;

    // The address of the current page ("" before the first load).
    virtual std::string currentUrl() const = 0;

    // The page's scroll state now (the real engine asks the page and waits for it).
    virtual ScrollMetrics scrollMetrics() { return {}; }

    // Holds the page's content this far away from its top and bottom edges, like a scroll
    // view's content inset: pull-to-refresh keeps a loading page 60 points below its top
    // (or above its bottom) edge. A duration above 0 animates the change.
    virtual void setContentInset(double /*top*/, double /*bottom*/, double /*durationSeconds*/) {}
    // Whether the content may be dragged beyond its edges (and springs back).
    virtual void setBounces(bool /*bounces*/) {}
    // Whether the client hears of scrolling (didScroll, didEndDragging); off until asked
    // for, so pages nobody watches send nothing while they scroll.
    virtual void setReportsScrolling(bool /*reports*/) {}
    // Whether each page is zoomed out until its width fits the view (pages that fit
    // already stay at their size). Off by default.
    virtual void setScalesPageToFit(bool /*scales*/) {}
};

// Page views created in one group share a web process.
class WebContentGroup {
  public:
    virtual ~WebContentGroup() = default;
};

// Which cookies the page views of the application accept.
enum class CookieAcceptPolicy {
    Always,
    // Only cookies of the page's own site (the engine's default).
    NoThirdParty,
    Never,
};

class WebContentFactory {
  public:
    virtual ~WebContentFactory() = default;
    virtual std::unique_ptr<WebContentGroup> createGroup() = 0;
    // group may be null: the page view then shares no process on purpose.
    virtual std::unique_ptr<WebContent> create(WebContentGroup* group) = 0;
    // The cookie policy shared by every page view of the application.
    virtual void setCookieAcceptPolicy(CookieAcceptPolicy /*policy*/) {}
    // The screen pages see (screen.width, height, availWidth, availHeight, orientation):
    // the device's, as it is held now; angle is 0, 90, 180 or 270 (the screen
    // orientation's angle). Every page view, the pages shown now included, follows it.
    virtual void setScreen(int /*width*/, int /*height*/, int /*angle*/) {}
};

}  // namespace tessera
