#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/WebContent.h"

namespace tessera::testing {

class FakeWebContentGroup;
struct FakeWebContentRegistry;

// A page view without an engine. It records what the core asks of it (statements,
// loads, stops), answers statements from a small model of the page (the command queue
// of the bridge script) and from results a test scripts, and lets a test play the
// engine's part: navigation requests and load events through the client.
//
//   FakeWebContent page;
//   page.queueCommand("uex://uexZip.zip?a&b");
//   page.requestNavigation("http://x/", NavigationType::LinkClicked);  // drains
//   EXPECT_EQ(page.statements().back(), "...");
class FakeWebContent final : public WebContent {
  public:
    FakeWebContent();
    ~FakeWebContent() override;
    FakeWebContent(const FakeWebContent&) = delete;
    FakeWebContent& operator=(const FakeWebContent&) = delete;

    // --- WebContent -------------------------------------------------------------------
    void setClient(WebContentClient* client) override { client_ = client; }
    void loadUrl(const std::string& url) override;
    void loadHtml(const std::string& html, const std::string& baseUrl) override;
    void stopLoading() override { ++stopCount_; }
    void evaluate(const std::string& script) override;
    // Like the real engine's page view, it can ask for the core's batches (off: each
    // statement arrives on its own, as the tests read them).
    bool wantsStatementBatches() const override { return wantsBatches_; }
    void setWantsStatementBatches(bool wants) { wantsBatches_ = wants; }
    void setPageToken(const std::string& token) override { pageToken_ = token; }
    std::string evaluateForResult(const std::string& script) override;
    bool canGoBack() const override { return !backList_.empty(); }
    bool canGoForward() const override { return !forwardList_.empty(); }
    void goBack() override;
    void goForward() override;
    std::string currentUrl() const override { return currentUrl_; }
    ScrollMetrics scrollMetrics() override { return scrollMetrics_; }
    void setScalesPageToFit(bool scales) override { scalesPageToFit_ = scales; }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    // Off unless the factory was told to make page views that run document-start scripts.
    bool setDocumentStartScript(const std::string& script) override {
        if (runsDocumentStartScripts_) {
            documentStartScript_ = script;
        }
        return runsDocumentStartScripts_;
    }
    // The script the next page would run at its document start.
    const std::string& documentStartScript() const { return documentStartScript_; }

    // --- What the core did --------------------------------------------------------------
    struct Evaluation {
        std::string script;
        bool waited;  // evaluateForResult (true) or evaluate (false)
    };
    // Every statement in the order it was sent, waited for or not.
    std::vector<std::string> statements() const;
    const std::vector<Evaluation>& evaluations() const { return evaluations_; }
    void clearStatements() { evaluations_.clear(); }
    // How often the statement was sent.
    size_t countOf(const std::string& script) const;
    // The statements sent that hold any of the parts, in order.
    std::vector<std::string> statementsContaining(
        std::initializer_list<std::string_view> parts) const;

    struct Load {
        enum class Kind { Url, Html };
        Kind kind;
        std::string url;   // the URL, or the base URL of an HTML load
        std::string html;  // the text of an HTML load
    };
    const std::vector<Load>& loads() const { return loads_; }
    int stopCount() const { return stopCount_; }
    WebContentClient* client() const { return client_; }
    // The group it was created in by a FakeWebContentFactory (null otherwise).
    FakeWebContentGroup* group() const { return group_; }

    // --- The page ---------------------------------------------------------------------
    // The bridge script's command queue, uex.queue.commands, for commands queued by hand:
    // "uex.queue.commands.shift();" drops its head, the direct road's statement posts the
    // head when it is the URL named, and the drain statement has the page post every entry
    // on the message road (delivered to the client when the navigation
    // decision that asked for it has returned, or with deliverPostedMessages()).
    void queueCommand(const std::string& url) { queue_.push_back(url); }
    const std::deque<std::string>& queuedCommands() const { return queue_; }
    // The page token the core gave the page last (empty: none).
    const std::string& pageToken() const { return pageToken_; }
    // The bridge script hands a command over on the message road, with the page's token
    // (or with the given one, as a page that has gone or a foreign frame would).
    void postCommand(const std::string& url);
    void postCommand(const std::string& url, const std::string& token);
    // Delivers the messages the page has posted but the client has not heard yet.
    void deliverPostedMessages();

    // The answer evaluateForResult gives for a statement (exact text); other statements
    // answer an empty text, as a page does for undefined.
    void setResult(const std::string& script, std::string result);
    // Consulted first for every statement, sent with or without waiting; a value
    // answers it. Lets a test react to a statement (queue more commands, change state).
    using ScriptHandler = std::function<std::optional<std::string>(const std::string& script)>;
    void setScriptHandler(ScriptHandler handler) { handler_ = std::move(handler); }

    void setCurrentUrl(std::string url) { currentUrl_ = std::move(url); }
    void setScrollMetrics(const ScrollMetrics& metrics) { scrollMetrics_ = metrics; }
    // Replaces the back and forward lists (nearest entry last in each).
    void setBackForwardList(std::vector<std::string> back, std::vector<std::string> forward);
    const std::vector<std::string>& backList() const { return backList_; }
    const std::vector<std::string>& forwardList() const { return forwardList_; }

    // --- Playing the engine ---------------------------------------------------------------
    // Asks the client whether to follow a navigation; true without a client.
    bool requestNavigation(const std::string& url, NavigationType type);
    // A whole navigation: the request and, if allowed, the move to the URL (the current
    // page goes on the back list) with its start (which commits at once) and finish.
    // Returns whether allowed.
    bool navigate(const std::string& url, NavigationType type = NavigationType::LinkClicked);
    // Completes the newest recorded load as the engine would: a request of type other
    // for its URL, then start and finish. False when there is none or it was refused.
    bool completeLoad();
    // A load starts and its page commits at once.
    void simulateStart();
    void simulateCommit();
    void simulateFinish();
    void simulateFail(const std::string& description, const std::string& failingUrl);
    // The page's web process ended on its own (the engine tells the client).
    void simulateWebProcessEnd(WebProcessEnd reason = WebProcessEnd::Crashed);

  private:
    friend class FakeWebContentFactory;
    bool moveInHistory(bool back);

    WebContentClient* client_ = nullptr;
    FakeWebContentGroup* group_ = nullptr;
    std::weak_ptr<FakeWebContentRegistry> registry_;
    std::vector<Evaluation> evaluations_;
    std::vector<Load> loads_;
    int stopCount_ = 0;
    std::deque<std::string> queue_;
    std::string pageToken_;
    std::deque<std::pair<std::string, std::string>> posted_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unordered_map<std::string, std::string> results_;
    ScriptHandler handler_;
    std::string currentUrl_;
    ScrollMetrics scrollMetrics_;
    bool scalesPageToFit_ = false;
    bool wantsBatches_ = false;
    bool runsDocumentStartScripts_ = false;
    std::string documentStartScript_;
    std::vector<std::string> backList_;
    std::vector<std::string> forwardList_;
};

// A group of page views sharing (in the real engine) one web process.
class FakeWebContentGroup final : public WebContentGroup {
  public:
    explicit FakeWebContentGroup(int id) : id_(id) {}
    int id() const { return id_; }

  private:
    int id_;
};

// Makes FakeWebContents and keeps track of them: tests reach the page view of a browser
// view the core created through contents() or last(). Page views may outlive the
// factory; they just leave its list when destroyed.
class FakeWebContentFactory final : public WebContentFactory {
  public:
    FakeWebContentFactory();
    ~FakeWebContentFactory() override;

    std::unique_ptr<WebContentGroup> createGroup() override;
    std::unique_ptr<WebContent> create(WebContentGroup* group) override;
    void setCookieAcceptPolicy(CookieAcceptPolicy policy) override { cookiePolicy_ = policy; }
    // The engine's default until the application sets one.
    CookieAcceptPolicy cookieAcceptPolicy() const { return cookiePolicy_; }

    // The page views made by this factory that still exist, oldest first.
    const std::vector<FakeWebContent*>& contents() const;
    // The newest existing one, or nullptr.
    FakeWebContent* last() const;
    int groupsCreated() const { return groupsCreated_; }
    // Page views made from now on run document-start scripts, as the real engine's do.
    void setRunsDocumentStartScripts(bool runs) { runsDocumentStartScripts_ = runs; }
    int contentsCreated() const { return contentsCreated_; }

  private:
    std::shared_ptr<FakeWebContentRegistry> registry_;
    int groupsCreated_ = 0;
    int contentsCreated_ = 0;
    CookieAcceptPolicy cookiePolicy_ = CookieAcceptPolicy::NoThirdParty;
    bool runsDocumentStartScripts_ = false;
};

}  // namespace tessera::testing
