/*
 * Answers HTTP requests from a stored status and body. Each request's completion is worked out
 * when it starts, then an idle source on the default main context plays it through the callbacks:
 * head, data, progress, completion. The returned handle and the idle source share one Exchange,
 * whose active flag ends the sequence as soon as the handle is destroyed. The synchronous path
 * returns the same completion directly, without callbacks and without recording the address.
 */
#include "doubles/CannedHttpClient.h"

#include <glib.h>

#include <algorithm>
#include <utility>

namespace tessera::testing {

// One request on its way: the transfer and the idle source share it, so destroying the
// handle stops the reply.
struct CannedHttpClient::Exchange {
    HttpCallbacks callbacks;
    HttpCompletion completion;
    // Cleared when the handle is destroyed or just before completion is reported; no callback runs
    // after that.
    bool active = true;
    // The idle source's id, or 0 once it has begun to run and must no longer be removed by the
    // handle.
    guint source = 0;
};

namespace {

class CannedTransfer final : public HttpTransfer {
  public:
    // The exchange comes as a void pointer because Exchange is a private type of the client, which
    // this class cannot name.
    explicit CannedTransfer(std::shared_ptr<void> exchange, bool* active, guint* source)
        : exchange_(std::move(exchange)), active_(active), source_(source) {}
    ~CannedTransfer() override {
        if (*active_ && *source_ != 0) {
            g_source_remove(*source_);
        }
        *active_ = false;
    }
    bool isActive() const override { return *active_; }

  private:
    // Keeps alive the exchange that the two pointers below point into.
    std::shared_ptr<void> exchange_;
    bool* active_;
    guint* source_;
};

}  // namespace

CannedHttpClient::CannedHttpClient()
    : exchanges_(std::make_shared<std::vector<std::weak_ptr<Exchange>>>()) {}

CannedHttpClient::~CannedHttpClient() = default;

void CannedHttpClient::setReply(int status, std::string body) {
    status_ = status;
    body_ = std::move(body);
}

HttpCompletion CannedHttpClient::completionFor(const HttpRequest& request) const {
    HttpCompletion completion;
    if (!request.url.starts_with("http://") && !request.url.starts_with("https://")) {
        completion.error = HttpError{HttpErrorKind::InvalidAddress, "not an http address"};
        return completion;
    }
    completion.response.status = status_;
    completion.response.reason = "Canned";
    completion.response.finalUrl = request.url;
    completion.response.expectedLength = body_.size();
    // A body exactly at the limit passes: 10 bytes with a limit of 10 arrive, with a limit of 9
    // they give TooLarge. The status and expected length are already set by then, so the caller
    // still learns them, but the body stays out.
    if (request.maxBodySize && body_.size() > *request.maxBodySize) {
        completion.error = HttpError{HttpErrorKind::TooLarge, "reply too large"};
        return completion;
    }
    completion.response.body = body_;
    return completion;
}

HttpRequestHandle CannedHttpClient::start(HttpRequest request, HttpCallbacks callbacks) {
    urls_.push_back(request.url);
    auto exchange = std::make_shared<Exchange>();
    exchange->callbacks = std::move(callbacks);
    // The reply is fixed here, so a later setReply does not change requests already started.
    exchange->completion = completionFor(request);
    exchanges_->push_back(exchange);

    // The source holds the exchange until it has run or been removed.
    auto* held = new std::shared_ptr<Exchange>(exchange);
    exchange->source = g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            std::shared_ptr<Exchange> exchange = *static_cast<std::shared_ptr<Exchange>*>(data);
            // A callback may destroy the handle, whose destructor would otherwise remove the
            // source that is running now.
            exchange->source = 0;
            // Each callback may destroy the handle; check before every step.
            HttpCompletion completion = std::move(exchange->completion);
            if (exchange->active && completion.response.status != 0 &&
                exchange->callbacks.onResponse) {
                HttpResponse head = completion.response;
                head.body.clear();
                exchange->callbacks.onResponse(head);
            }
            if (exchange->active && exchange->callbacks.onData &&
                !completion.response.body.empty()) {
                exchange->callbacks.onData(completion.response.body);
                if (exchange->active && exchange->callbacks.onReceiveProgress) {
                    exchange->callbacks.onReceiveProgress(completion.response.body.size(),
                                                          completion.response.expectedLength);
                }
                // Data handed to onData is not delivered again with the completion; without an
                // onData callback the body stays in it.
                completion.response.body.clear();
            }
            if (exchange->active) {
                // Cleared first, so that inside onComplete the handle already reads as inactive
                // and pending() no longer counts this request.
                exchange->active = false;
                if (exchange->callbacks.onComplete) {
                    auto done = std::move(exchange->callbacks.onComplete);
                    done(std::move(completion));
                }
            }
            return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::shared_ptr<Exchange>*>(data); });
    return HttpRequestHandle(
        std::make_unique<CannedTransfer>(exchange, &exchange->active, &exchange->source));
}

HttpCompletion CannedHttpClient::fetchSync(const HttpRequest& request) {
    return completionFor(request);
}

size_t CannedHttpClient::pending() const {
    return static_cast<size_t>(std::count_if(exchanges_->begin(), exchanges_->end(),
                                             [](const std::weak_ptr<Exchange>& weak) {
                                                 // The list holds weak pointers and is not pruned, so
                                                 // exchanges that are gone or finished are skipped
                                                 // here.
                                                 auto exchange = weak.lock();
                                                 return exchange && exchange->active;
                                             }));
}

}  // namespace tessera::testing
