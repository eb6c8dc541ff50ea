#include "backends/soup/SoupHttpClient.h"

#include <algorithm>
#include <memory>

#include "backends/soup/SoupMessages.h"
#include "util/Format.h"
#include "util/GLibLifetime.h"
#include "util/Result.h"

namespace tessera::soup {

namespace {

// The most one read of a reply takes. Each read is one block for the receiver, and a
// download reports every block to its page, so blocks this large keep a fast transfer from
// spending its time in page events; a slow network still delivers smaller ones.
constexpr gsize kReadChunk = 256 * 1024;

// The state of one asynchronous request. Every pending GIO operation holds a reference,
// so the state outlives its handle until libsoup has seen the cancellation; `finished`
// tells those late completions to do nothing. (Not the usual form, where a cancelled
// completion returns at once: a session that is aborted cancels its requests too, and
// their owners must still hear how they ended.)
class TransferState : public std::enable_shared_from_this<TransferState> {
  public:
    TransferState(GRefPtr<SoupSession> session, GRefPtr<SoupMessage> message, uint64_t bodySize,
                  const HttpRequest& request, HttpCallbacks callbacks)
        : session_(std::move(session)),
          message_(std::move(message)),
          cancellable_(adoptGRef(g_cancellable_new())),
          timeout_(request.timeout),
          maxBodySize_(request.maxBodySize),
          decoded_(request.decodeContent),
          bodyTotal_(bodySize),
          callbacks_(std::move(callbacks)) {
        GMainContext* context = g_main_context_get_thread_default();
        context_ = g_main_context_ref(context ? context : g_main_context_default());
    }

    ~TransferState() {
        detach();
        g_main_context_unref(context_);
    }

    bool finished() const { return finished_; }

    void begin() {
        wroteSignal_ = SignalConnection::connect(message_.get(), "wrote-body-data",
                                                 G_CALLBACK(&TransferState::wroteBodyData), this);
        restartedSignal_ = SignalConnection::connect(message_.get(), "restarted",
                                                     G_CALLBACK(&TransferState::restarted), this);
        armTimer();
        soup_session_send_async(session_.get(), message_.get(), G_PRIORITY_DEFAULT,
                                cancellable_.get(), &TransferState::sent, holdSelf());
    }

    // Reports a failure that happened before anything was sent, from the loop, so the
    // caller's start has returned before its completion runs.
    void failSoon(HttpError error) {
        pendingError_ = std::move(error);
        failSource_ = OwnedSource::idle(
            [this] {
                auto self = shared_from_this();
                finish(HttpCompletion{HttpResponse{}, std::move(pendingError_)});
            },
            G_PRIORITY_DEFAULT_IDLE, context_);
    }

    // The handle has gone: stop everything and report nothing more.
    void abandon() {
        if (!finished_) {
            finished_ = true;
            detach();
        }
        if (callbackDepth_ == 0) {
            callbacks_ = HttpCallbacks{};
        }
    }

  private:
    // A reference for one pending GIO operation, released by its completion.
    gpointer holdSelf() { return new std::shared_ptr<TransferState>(shared_from_this()); }

    static std::shared_ptr<TransferState> release(gpointer data) {
        std::unique_ptr<std::shared_ptr<TransferState>> holder(
            static_cast<std::shared_ptr<TransferState>*>(data));
        return *holder;
    }

    void detach() {
        timer_.cancel();
        failSource_.cancel();
        wroteSignal_.disconnect();
        restartedSignal_.disconnect();
        g_cancellable_cancel(cancellable_.get());
    }

    // Runs a caller's callback; false when the request ended meanwhile (the callback
    // destroyed the handle), so the caller must stop.
    template <typename Callback, typename... Args>
    bool call(Callback& callback, Args&&... args) {
        if (callback) {
            auto self = shared_from_this();
            ++callbackDepth_;
            callback(std::forward<Args>(args)...);
            --callbackDepth_;
            if (finished_ && callbackDepth_ == 0) {
                callbacks_ = HttpCallbacks{};
            }
        }
        return !finished_;
    }

    void finish(HttpCompletion completion) {
        if (finished_) {
            return;
        }
        finished_ = true;
        detach();
        auto self = shared_from_this();
        auto onComplete = std::move(callbacks_.onComplete);
        callbacks_ = HttpCallbacks{};
        stream_.reset();
        if (onComplete) {
            ++callbackDepth_;
            onComplete(std::move(completion));
            --callbackDepth_;
        }
    }

    void fail(HttpError error) { finish(HttpCompletion{std::move(response_), std::move(error)}); }

    // The idle time-out starts again whenever something happens on the connection. A body
    // is written in blocks of a few kilobytes, so activity only notes the time: the one
    // timer, when it fires early, waits again for what is left of the time-out.
    void armTimer() {
        if (finished_) {
            return;
        }
        lastActivity_ = g_get_monotonic_time();
        if (!timer_.isActive()) {
            scheduleTimer(timeout_);
        }
    }

    void scheduleTimer(std::chrono::milliseconds delay) {
        timer_ = OwnedSource::timeout(
            delay,
            [this] {
                auto self = shared_from_this();
                auto idle =
                    std::chrono::milliseconds((g_get_monotonic_time() - lastActivity_) / 1000);
                if (idle < timeout_) {
                    scheduleTimer(timeout_ - idle);
                    return;
                }
                double seconds = static_cast<double>(timeout_.count()) / 1000.0;
                GUniqueString text(
                    g_strdup_printf("the request timed out (%g s without activity)", seconds));
                fail(HttpError{HttpErrorKind::TimedOut, text.get()});
            },
            context_);
    }

    static void wroteBodyData(SoupMessage*, guint chunkSize, gpointer data) {
        auto* state = static_cast<TransferState*>(data);
        if (state->finished_) {
            return;
        }
        state->bytesSent_ += chunkSize;
        state->armTimer();
        (void)state->call(state->callbacks_.onSendProgress, state->bytesSent_, state->bodyTotal_);
    }

    static void restarted(SoupMessage*, gpointer data) {
        // A redirect sends the request again (a POST redirected with 301-303 becomes a GET).
        static_cast<TransferState*>(data)->bytesSent_ = 0;
    }

    static void sent(GObject* source, GAsyncResult* result, gpointer data) {
        auto self = release(data);
        GErrorOut error;
        GRefPtr<GInputStream> stream =
            adoptGRef(soup_session_send_finish(SOUP_SESSION(source), result, error.out()));
        if (self->finished_) {
            return;
        }
        readHead(self->message_.get(), self->response_);
        if (!stream) {
            self->fail(errorFrom(error.get()));
            return;
        }
        self->stream_ = std::move(stream);
        self->armTimer();
        if (!self->call(self->callbacks_.onResponse, self->response_)) {
            return;
        }
        self->readNext();
    }

    void readNext() {
        g_input_stream_read_bytes_async(stream_.get(), kReadChunk, G_PRIORITY_DEFAULT,
                                        cancellable_.get(), &TransferState::didRead, holdSelf());
    }

    static void didRead(GObject* source, GAsyncResult* result, gpointer data) {
        auto self = release(data);
        GErrorOut error;
        GUniquePtr<GBytes> bytes(
            g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, error.out()));
        if (self->finished_) {
            return;
        }
        if (!bytes) {
            self->fail(errorFrom(error.get()));
            return;
        }
        gsize size = 0;
        const char* chunk = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
        if (size == 0) {
            if (auto cut = truncation(self->response_, self->received_, self->decoded_)) {
                self->fail(std::move(*cut));
                return;
            }
            self->finish(HttpCompletion{std::move(self->response_), std::nullopt});
            return;
        }
        self->received_ += size;
        if (self->maxBodySize_ && self->received_ > *self->maxBodySize_) {
            self->fail(tooLarge(*self->maxBodySize_));
            return;
        }
        self->armTimer();
        if (self->callbacks_.onData) {
            if (!self->call(self->callbacks_.onData, std::string_view(chunk, size))) {
                return;
            }
        } else {
            self->response_.body.append(chunk, size);
        }
        if (!self->call(self->callbacks_.onReceiveProgress, self->received_,
                        self->response_.expectedLength)) {
            return;
        }
        self->readNext();
    }

    GRefPtr<SoupSession> session_;
    GRefPtr<SoupMessage> message_;
    GRefPtr<GCancellable> cancellable_;
    GRefPtr<GInputStream> stream_;
    GMainContext* context_ = nullptr;
    std::chrono::milliseconds timeout_;
    gint64 lastActivity_ = 0;
    std::optional<uint64_t> maxBodySize_;
    bool decoded_ = true;
    uint64_t bodyTotal_ = 0;
    uint64_t bytesSent_ = 0;
    uint64_t received_ = 0;
    HttpCallbacks callbacks_;
    HttpResponse response_;
    std::optional<HttpError> pendingError_;
    OwnedSource timer_;
    OwnedSource failSource_;
    SignalConnection wroteSignal_;
    SignalConnection restartedSignal_;
    bool finished_ = false;
    int callbackDepth_ = 0;
};

class SoupTransfer final : public HttpTransfer {
  public:
    explicit SoupTransfer(std::shared_ptr<TransferState> state) : state_(std::move(state)) {}
    ~SoupTransfer() override { state_->abandon(); }
    bool isActive() const override { return !state_->finished(); }

  private:
    std::shared_ptr<TransferState> state_;
};

// Makes a main context the thread default for as long as it lives, so a worker's
// session and connections never attach anything to the main thread's context.
class ThreadContextScope {
  public:
    ThreadContextScope() : context_(g_main_context_new()) {
        g_main_context_push_thread_default(context_.get());
    }
    ~ThreadContextScope() { g_main_context_pop_thread_default(context_.get()); }
    ThreadContextScope(const ThreadContextScope&) = delete;
    ThreadContextScope& operator=(const ThreadContextScope&) = delete;

  private:
    GUniquePtr<GMainContext> context_;
};

GRefPtr<SoupSession> newSession(const std::string& userAgent, guint ioTimeoutSeconds) {
    // Certificates are checked against the system's trust store; nothing connects to
    // "accept-certificate", so a certificate that fails the check fails the request.
    return adoptGRef(soup_session_new_with_options("user-agent", userAgent.c_str(), "timeout",
                                                   ioTimeoutSeconds, nullptr));
}

}  // namespace

SoupHttpClient::SoupHttpClient(std::string userAgent)
    // The asynchronous requests keep their own idle time-outs, one per request.
    : userAgent_(std::move(userAgent)), session_(newSession(userAgent_, 0)) {}

SoupHttpClient::~SoupHttpClient() {
    // Requests still running hold the session; aborting ends their connections now.
    soup_session_abort(session_.get());
}

HttpRequestHandle SoupHttpClient::start(HttpRequest request, HttpCallbacks callbacks) {
    HttpErrorKind failure = HttpErrorKind::InvalidAddress;
    auto message = makeMessage(request, failure);
    auto state = std::make_shared<TransferState>(
        session_, message ? message->message : GRefPtr<SoupMessage>(),
        message ? message->bodySize : 0, request, std::move(callbacks));
    if (!message) {
        state->failSoon(HttpError{failure, message.error()});
    } else {
        state->begin();
    }
    return HttpRequestHandle(std::make_unique<SoupTransfer>(std::move(state)));
}

HttpCompletion SoupHttpClient::fetchSync(const HttpRequest& request) {
    // Declared first, so the session and the message below are gone before the context
    // stops being the thread default.
    ThreadContextScope scope;
    HttpCompletion completion;
    HttpErrorKind failure = HttpErrorKind::InvalidAddress;
    auto message = makeMessage(request, failure);
    if (!message) {
        completion.error = HttpError{failure, message.error()};
        return completion;
    }
    // libsoup applies this time-out to every socket operation of the session: connecting,
    // writing and each wait for reply bytes, which is the idle time-out of the request.
    auto seconds = std::chrono::ceil<std::chrono::seconds>(request.timeout).count();
    GRefPtr<SoupSession> session =
        newSession(userAgent_, static_cast<guint>(std::max<int64_t>(1, seconds)));

    GErrorOut error;
    GRefPtr<GInputStream> stream =
        adoptGRef(soup_session_send(session.get(), message->message.get(), nullptr, error.out()));
    readHead(message->message.get(), completion.response);
    if (!stream) {
        completion.error = errorFrom(error.get());
        return completion;
    }
    uint64_t received = 0;
    for (;;) {
        GErrorOut readError;
        GUniquePtr<GBytes> bytes(
            g_input_stream_read_bytes(stream.get(), kReadChunk, nullptr, readError.out()));
        if (!bytes) {
            completion.error = errorFrom(readError.get());
            return completion;
        }
        gsize size = 0;
        const char* chunk = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
        if (size == 0) {
            completion.error = truncation(completion.response, received, request.decodeContent);
            return completion;
        }
        received += size;
        if (request.maxBodySize && received > *request.maxBodySize) {
            completion.error = tooLarge(*request.maxBodySize);
            return completion;
        }
        completion.response.body.append(chunk, size);
    }
}

}  // namespace tessera::soup
