#include "util/GLibLifetime.h"

#include <algorithm>

namespace tessera {

SignalConnection::SignalConnection(gpointer instance, gulong handler)
    : instance_(instance ? G_OBJECT(instance) : nullptr), handler_(instance ? handler : 0) {}

SignalConnection::SignalConnection(SignalConnection&& other) noexcept
    : instance_(other.instance_), handler_(std::exchange(other.handler_, 0)) {
    other.instance_.reset();
}

SignalConnection& SignalConnection::operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
        disconnect();
        instance_ = other.instance_;
        handler_ = std::exchange(other.handler_, 0);
        other.instance_.reset();
    }
    return *this;
}

SignalConnection SignalConnection::connect(gpointer instance, const char* signal,
                                           GCallback callback, gpointer data, GConnectFlags flags) {
    return SignalConnection(
        instance, g_signal_connect_data(instance, signal, callback, data, nullptr, flags));
}

bool SignalConnection::isConnected() const {
    GRefPtr<GObject> instance = instance_.get();
    return instance && handler_ && g_signal_handler_is_connected(instance.get(), handler_);
}

void SignalConnection::disconnect() {
    const gulong handler = std::exchange(handler_, 0);
    GRefPtr<GObject> instance = instance_.get();
    instance_.reset();
    if (instance && handler && g_signal_handler_is_connected(instance.get(), handler)) {
        g_signal_handler_disconnect(instance.get(), handler);
    }
}

namespace {

using SourceCallback = std::function<bool()>;

gboolean dispatchSource(gpointer data) {
    // The loop holds the callback while it runs, even when it destroys its own source.
    return (*static_cast<SourceCallback*>(data))() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void freeSourceCallback(gpointer data) {
    delete static_cast<SourceCallback*>(data);
}

GSource* attachCallback(GSource* source, SourceCallback callback, int priority,
                        GMainContext* context) {
    g_source_set_priority(source, priority);
    g_source_set_callback(source, &dispatchSource, new SourceCallback(std::move(callback)),
                          &freeSourceCallback);
    g_source_attach(source, context);
    return source;
}

guint toMilliseconds(std::chrono::milliseconds delay) {
    return static_cast<guint>(std::clamp<int64_t>(delay.count(), 0, G_MAXUINT));
}

}  // namespace

OwnedSource OwnedSource::attach(GSource* source, std::function<bool()> callback, int priority,
                                GMainContext* context) {
    OwnedSource owned;
    owned.source_.reset(attachCallback(source, std::move(callback), priority, context));
    return owned;
}

OwnedSource OwnedSource::timeout(std::chrono::milliseconds delay, std::function<void()> callback,
                                 GMainContext* context) {
    return attach(
        g_timeout_source_new(toMilliseconds(delay)),
        [callback = std::move(callback)] {
            callback();
            return false;
        },
        G_PRIORITY_DEFAULT, context);
}

OwnedSource OwnedSource::repeating(std::chrono::milliseconds interval,
                                   std::function<bool()> callback, GMainContext* context) {
    return attach(g_timeout_source_new(toMilliseconds(interval)), std::move(callback),
                  G_PRIORITY_DEFAULT, context);
}

OwnedSource OwnedSource::idle(std::function<void()> callback, int priority, GMainContext* context) {
    return attach(
        g_idle_source_new(),
        [callback = std::move(callback)] {
            callback();
            return false;
        },
        priority, context);
}

bool OwnedSource::isActive() const {
    return source_ && !g_source_is_destroyed(source_.get());
}

void runSoon(std::function<void()> callback, int priority, GMainContext* context) {
    GSource* source = attachCallback(
        g_idle_source_new(),
        [callback = std::move(callback)] {
            callback();
            return false;
        },
        priority, context);
    g_source_unref(source);
}

void runSoonWhile(WeakLifetime owner, std::function<void()> callback, int priority,
                  GMainContext* context) {
    runSoon(
        [owner = std::move(owner), callback = std::move(callback)] {
            if (owner) {
                callback();
            }
        },
        priority, context);
}

}  // namespace tessera
