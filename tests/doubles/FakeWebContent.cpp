/*
 * Plays a web engine's part: it records the statements and loads the core sends, and the test
 * triggers the client callbacks. A recognised statement moves commands from queue_ to posted_, and
 * deliverPostedMessages later hands them to the client with the token they were posted under.
 * Loads and history moves first ask through requestNavigation, and a refusal stops them before the
 * lists or the current URL change. The factory and its page views share a registry of the views
 * that still exist.
 */
#include "doubles/FakeWebContent.h"

#include <algorithm>

#include "bridge/BridgeStatements.h"

namespace tessera::testing {

// Holds plain pointers that own nothing. The factory keeps the registry alive and the page views
// refer to it weakly, so a view destroyed after the factory finds no registry and skips the
// removal.
struct FakeWebContentRegistry {
    std::vector<FakeWebContent*> contents;
};

FakeWebContent::FakeWebContent() = default;

// Clearing the shared flag tells a delivery or navigation request still on the stack, which holds
// its own reference to it, that the members are gone.
FakeWebContent::~FakeWebContent() {
    *alive_ = false;
    if (auto registry = registry_.lock()) {
        std::erase(registry->contents, this);
    }
}

void FakeWebContent::loadUrl(const std::string& url) {
    loads_.push_back(Load{Load::Kind::Url, url, {}});
}

// The base URL goes into the url field, so completeLoad navigates to it for an HTML load.
void FakeWebContent::loadHtml(const std::string& html, const std::string& baseUrl) {
    loads_.push_back(Load{Load::Kind::Html, baseUrl, html});
}

void FakeWebContent::evaluate(const std::string& script) {
    evaluations_.push_back(Evaluation{script, false});
    // An answer from the handler replaces the queue model: the statement stays recorded, but none
    // of the steps below run.
    if (handler_ && handler_(script)) {
        return;
    }
    if (script == kQueueDropHead && !queue_.empty()) {
        queue_.pop_front();
    }
    // The expected statement is built from the current head, so one that names a different command
    // posts nothing and leaves the queue as it is.
    if (!queue_.empty() && script == queueRunHeadStatement(queue_.front())) {
        posted_.emplace_back(pageToken_, std::move(queue_.front()));
        queue_.pop_front();
    }
    // Posting only fills posted_; the client is not called from here. Each entry keeps the token
    // of this moment, even if setPageToken changes it before delivery.
    if (script == kQueueDrain) {
        while (!queue_.empty()) {
            posted_.emplace_back(pageToken_, std::move(queue_.front()));
            queue_.pop_front();
        }
    }
}

void FakeWebContent::postCommand(const std::string& url) {
    postCommand(url, pageToken_);
}

// The command joins the end of posted_, so messages already waiting are delivered before it.
void FakeWebContent::postCommand(const std::string& url, const std::string& token) {
    posted_.emplace_back(token, url);
    deliverPostedMessages();
}

// Without a client the messages stay queued for a later call. The flag is held by a local pointer
// because a client may destroy this page view while handling a message, and the loop must then end
// without reading a member.
void FakeWebContent::deliverPostedMessages() {
    std::shared_ptr<bool> alive = alive_;
    while (*alive && client_ && !posted_.empty()) {
        auto [token, url] = std::move(posted_.front());
        // Removed before the client is called, so a nested delivery continues with the next
        // message and does not repeat this one.
        posted_.pop_front();
        client_->didReceiveCommandMessage(token, url);
    }
}

// The handler comes first, then the exact text in results_. The command queue is not consulted
// here, so even the drain statement moves nothing when sent this way.
std::string FakeWebContent::evaluateForResult(const std::string& script) {
    evaluations_.push_back(Evaluation{script, true});
    if (handler_) {
        if (std::optional<std::string> answer = handler_(script)) {
            return *answer;
        }
    }
    auto it = results_.find(script);
    return it == results_.end() ? std::string{} : it->second;
}

std::vector<std::string> FakeWebContent::statements() const {
    std::vector<std::string> list;
    list.reserve(evaluations_.size());
    for (const Evaluation& evaluation : evaluations_) {
        list.push_back(evaluation.script);
    }
    return list;
}

size_t FakeWebContent::countOf(const std::string& script) const {
    return static_cast<size_t>(
        std::count_if(evaluations_.begin(), evaluations_.end(),
                      [&](const Evaluation& evaluation) { return evaluation.script == script; }));
}

std::vector<std::string> FakeWebContent::statementsContaining(
    std::initializer_list<std::string_view> parts) const {
    std::vector<std::string> found;
    for (const Evaluation& evaluation : evaluations_) {
        if (std::any_of(parts.begin(), parts.end(), [&](std::string_view part) {
                return evaluation.script.find(part) != std::string::npos;
            })) {
            found.push_back(evaluation.script);
        }
    }
    return found;
}

void FakeWebContent::setResult(const std::string& script, std::string result) {
    results_[script] = std::move(result);
}

void FakeWebContent::setBackForwardList(std::vector<std::string> back,
                                        std::vector<std::string> forward) {
    backList_ = std::move(back);
    forwardList_ = std::move(forward);
}

// The page runs what the decision asked of it (the drain) once the decision is made.
bool FakeWebContent::requestNavigation(const std::string& url, NavigationType type) {
    if (!client_) {
        return true;
    }
    // The client may destroy this page view while deciding, so the flag and the answer are kept in
    // locals that outlive it.
    std::shared_ptr<bool> alive = alive_;
    bool allow = client_->shouldStartLoad(url, type);
    if (*alive) {
        deliverPostedMessages();
    }
    return allow;
}

// With current page a, back list empty and forward list [z], an allowed navigation to b gives back
// [a], an empty forward list and current page b. When no page is current yet, nothing goes on the
// back list.
bool FakeWebContent::navigate(const std::string& url, NavigationType type) {
    if (!requestNavigation(url, type)) {
        return false;
    }
    if (!currentUrl_.empty()) {
        backList_.push_back(currentUrl_);
    }
    forwardList_.clear();
    currentUrl_ = url;
    simulateStart();
    simulateFinish();
    return true;
}

bool FakeWebContent::completeLoad() {
    if (loads_.empty()) {
        return false;
    }
    // Copied because the client may ask for another load during the navigation, which can
    // reallocate loads_. The entry is not removed, so a second call completes the same load again.
    std::string url = loads_.back().url;
    return navigate(url, NavigationType::Other);
}

// Both directions share this code by swapping the roles of the lists. With back [a, b] and current
// page c, going back leaves back [a], current page b and forward [c].
bool FakeWebContent::moveInHistory(bool back) {
    std::vector<std::string>& from = back ? backList_ : forwardList_;
    std::vector<std::string>& to = back ? forwardList_ : backList_;
    if (from.empty()) {
        return false;
    }
    std::string target = from.back();
    if (!requestNavigation(target, NavigationType::BackForward)) {
        return false;
    }
    from.pop_back();
    if (!currentUrl_.empty()) {
        to.push_back(currentUrl_);
    }
    currentUrl_ = std::move(target);
    simulateStart();
    simulateFinish();
    return true;
}

void FakeWebContent::goBack() {
    moveInHistory(true);
}

void FakeWebContent::goForward() {
    moveInHistory(false);
}

void FakeWebContent::simulateStart() {
    if (client_) {
        client_->didStartLoad();
    }
    simulateCommit();
}

void FakeWebContent::simulateCommit() {
    if (client_) {
        client_->didCommitLoad();
    }
}

void FakeWebContent::simulateFinish() {
    if (client_) {
        client_->didFinishLoad();
    }
}

void FakeWebContent::simulateFail(const std::string& description, const std::string& failingUrl) {
    if (client_) {
        client_->didFailLoad(description, failingUrl);
    }
}

void FakeWebContent::simulateWebProcessEnd(WebProcessEnd reason) {
    if (client_) {
        client_->webProcessDidTerminate(reason);
    }
}

FakeWebContentFactory::FakeWebContentFactory()
    : registry_(std::make_shared<FakeWebContentRegistry>()) {}

FakeWebContentFactory::~FakeWebContentFactory() = default;

std::unique_ptr<WebContentGroup> FakeWebContentFactory::createGroup() {
    return std::make_unique<FakeWebContentGroup>(++groupsCreated_);
}

// The view takes the factory's document-start setting as it is now; later changes affect only
// later views. A null group, or one of another type, leaves group_ null.
std::unique_ptr<WebContent> FakeWebContentFactory::create(WebContentGroup* group) {
    auto content = std::make_unique<FakeWebContent>();
    content->group_ = dynamic_cast<FakeWebContentGroup*>(group);
    content->runsDocumentStartScripts_ = runsDocumentStartScripts_;
    content->registry_ = registry_;
    registry_->contents.push_back(content.get());
    ++contentsCreated_;
    return content;
}

const std::vector<FakeWebContent*>& FakeWebContentFactory::contents() const {
    return registry_->contents;
}

FakeWebContent* FakeWebContentFactory::last() const {
    return registry_->contents.empty() ? nullptr : registry_->contents.back();
}

}  // namespace tessera::testing
