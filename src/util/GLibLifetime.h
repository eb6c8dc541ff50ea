#pragma once

// How work that GLib calls back later stays tied to the object it belongs to:
//  - GWeakPtr: a weak reference to a GObject, empty once the object is finalized;
//  - SignalConnection: a signal handler that is disconnected when the connection goes;
//  - DBusSubscription: the same for a D-Bus signal subscription on a bus connection;
//  - OwnedSource: a timeout or idle callback that never runs once its handle is gone;
//  - runSoonWhile: work for a later turn of the loop that runs only while its owner's
//    Lifetime does;
//  - OwnedCancellable and completionOwner: the form of every GIO and libsoup call. The
//    owner passes itself as the user data and its cancellable, which its destruction
//    cancels; the completion finishes the call and returns at once when it was cancelled,
//    before it touches the owner.
// See "Lifetimes" in docs/ARCHITECTURE.md.

#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>

#include <chrono>
#include <functional>
#include <utility>

#include "util/GLibPtr.h"
#include "util/Lifetime.h"

namespace tessera {

// A weak reference to a GObject (GLib's GWeakRef, which is safe against the object going
// on another thread). get() hands out a strong reference, or an empty one once the
// object is gone.
template <typename T>
class GWeakPtr {
  public:
    GWeakPtr() { g_weak_ref_init(&ref_, nullptr); }
    explicit GWeakPtr(T* object) { g_weak_ref_init(&ref_, object); }
    GWeakPtr(const GWeakPtr& other) { g_weak_ref_init(&ref_, other.get().get()); }
    GWeakPtr& operator=(const GWeakPtr& other) {
        if (this != &other) {
            reset(other.get().get());
        }
        return *this;
    }
    ~GWeakPtr() { g_weak_ref_clear(&ref_); }

    GRefPtr<T> get() const {
        return adoptGRef(static_cast<T*>(g_weak_ref_get(const_cast<GWeakRef*>(&ref_))));
    }
    bool expired() const { return !get(); }
    void reset(T* object = nullptr) { g_weak_ref_set(&ref_, object); }

  private:
    GWeakRef ref_;
};

// One connected signal handler. Destroying the connection (or calling disconnect)
// disconnects the handler, unless its instance has already gone, which takes its handlers
// with it. Keep it as a member of the object the handler is given.
class [[nodiscard]] SignalConnection {
  public:
    SignalConnection() = default;
    // Takes over a handler id that g_signal_connect returned for the instance.
    SignalConnection(gpointer instance, gulong handler);
    SignalConnection(SignalConnection&& other) noexcept;
    SignalConnection& operator=(SignalConnection&& other) noexcept;
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    ~SignalConnection() { disconnect(); }

    static SignalConnection connect(gpointer instance, const char* signal, GCallback callback,
                                    gpointer data, GConnectFlags flags = GConnectFlags(0));

    bool isConnected() const;
    void disconnect();

  private:
    GWeakPtr<GObject> instance_;
    gulong handler_ = 0;
};

// One D-Bus signal subscription (g_dbus_connection_signal_subscribe). It keeps its
// connection, and destroying it (or calling cancel) unsubscribes, so the callback never
// runs for an owner that has gone. Keep it as a member of the object the callback is given.
class [[nodiscard]] DBusSubscription {
  public:
    DBusSubscription() = default;
    DBusSubscription(DBusSubscription&& other) noexcept
        : bus_(std::move(other.bus_)), id_(std::exchange(other.id_, 0)) {}
    DBusSubscription& operator=(DBusSubscription&& other) noexcept {
        if (this != &other) {
            cancel();
            bus_ = std::move(other.bus_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    DBusSubscription(const DBusSubscription&) = delete;
    DBusSubscription& operator=(const DBusSubscription&) = delete;
    ~DBusSubscription() { cancel(); }

    // Any of sender, interface, member and path may be null (any).
    static DBusSubscription subscribe(GDBusConnection* bus, const char* sender,
                                      const char* interface, const char* member, const char* path,
                                      GDBusSignalCallback callback, gpointer data) {
        DBusSubscription subscription;
        subscription.bus_ = retainGRef(bus);
        subscription.id_ =
            g_dbus_connection_signal_subscribe(bus, sender, interface, member, path, nullptr,
                                               G_DBUS_SIGNAL_FLAGS_NONE, callback, data, nullptr);
        return subscription;
    }

    bool isActive() const { return id_ != 0; }
    void cancel() {
        if (const guint id = std::exchange(id_, 0)) {
            g_dbus_connection_signal_unsubscribe(bus_.get(), id);
        }
        bus_.reset();
    }

  private:
    GRefPtr<GDBusConnection> bus_;
    guint id_ = 0;
};

// A timeout or idle callback on a main context, owned by its handle: destroying the
// handle, or calling cancel, removes the source, so the callback never runs for an owner
// that has gone. The callback may destroy the handle (and its owner) while it runs.
class [[nodiscard]] OwnedSource {
  public:
    OwnedSource() = default;
    OwnedSource(OwnedSource&&) noexcept = default;
    OwnedSource& operator=(OwnedSource&&) noexcept = default;

    // Runs the callback once, after the delay.
    static OwnedSource timeout(std::chrono::milliseconds delay, std::function<void()> callback,
                               GMainContext* context = g_main_context_get_thread_default());
    // Runs the callback every interval for as long as it returns true.
    static OwnedSource repeating(std::chrono::milliseconds interval, std::function<bool()> callback,
                                 GMainContext* context = g_main_context_get_thread_default());
    // Runs the callback once, on a later turn of the loop.
    static OwnedSource idle(std::function<void()> callback, int priority = G_PRIORITY_DEFAULT_IDLE,
                            GMainContext* context = g_main_context_get_thread_default());

    // Whether the callback is still to run (again).
    bool isActive() const;
    void cancel() { source_.reset(); }

  private:
    static OwnedSource attach(GSource* source, std::function<bool()> callback, int priority,
                              GMainContext* context);
    GUniquePtr<GSource> source_;
};

// Runs the callback once on a later turn of the context's loop, from any thread; nobody
// can take it back, so the work it carries must tell by itself whether its target is still
// there (a WeakLifetime, a GWeakPtr).
void runSoon(std::function<void()> callback, int priority = G_PRIORITY_DEFAULT,
             GMainContext* context = g_main_context_get_thread_default());

// Runs the callback once on a later turn of the loop, unless the owner whose lifetime it
// names has gone by then: how an object leaves what it was called from (a pipeline's
// callback, a button's handler) before it acts on itself.
void runSoonWhile(WeakLifetime owner, std::function<void()> callback,
                  int priority = G_PRIORITY_DEFAULT,
                  GMainContext* context = g_main_context_get_thread_default());

// The cancellable an object passes to the asynchronous calls it makes; its destruction
// cancels them all, so none completes into the object after it has gone.
class OwnedCancellable {
  public:
    OwnedCancellable() : cancellable_(adoptGRef(g_cancellable_new())) {}
    OwnedCancellable(const OwnedCancellable&) = delete;
    OwnedCancellable& operator=(const OwnedCancellable&) = delete;
    ~OwnedCancellable() { g_cancellable_cancel(cancellable_.get()); }

    GCancellable* get() const { return cancellable_.get(); }
    // Cancels the calls made so far; later calls get a fresh cancellable.
    void cancelAndRenew() {
        g_cancellable_cancel(cancellable_.get());
        cancellable_ = adoptGRef(g_cancellable_new());
    }

  private:
    GRefPtr<GCancellable> cancellable_;
};

// In the completion of a call that got the owner as its user data and the owner's
// cancellable: finish the call first, then ask for the owner. It is null when the call was
// cancelled (the owner may be gone), and the completion returns without touching anything
// of it.
//   GErrorOut error;
//   GRefPtr<GFileInputStream> stream = adoptGRef(g_file_read_finish(file, result, error.out()));
//   auto* self = completionOwner<Reader>(data, error.get());
//   if (!self) return;
// A completion whose user data is the call's own state (it owns it and frees it) asks
// wasCancelled instead.
inline bool wasCancelled(const GError* error) {
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}
template <typename Owner>
Owner* completionOwner(gpointer data, const GError* error) {
    return wasCancelled(error) ? nullptr : static_cast<Owner*>(data);
}

}  // namespace tessera
