/*
 * Connects to gpsd over TCP with GIO's asynchronous calls and turns its reports into location
 * updates. A watch runs as a chain on the main loop: connect, send the watch command, then read
 * again and again, with one heap-allocated Step handed from each completion to the next. Bytes
 * read go through the line reader and the report parser, and the resulting fixes go to the
 * caller's callbacks. A failed step ends the chain and reports failure once. The provider itself
 * keeps only the address and a cancellable for its probes, so a started watch does not depend on
 * it.
 */
#include "backends/gtk/GpsdLocationProvider.h"

#include <array>
#include <utility>

#include "util/GpsdReport.h"

namespace tessera::gtk {

namespace {

constexpr guint16 kDefaultPort = 2947;
constexpr char kWatch[] = "?WATCH={\"enable\":true,\"json\":true}\n";

// The timeout covers the connection attempt and also later I/O on the socket that comes out of it,
// so a watch made with 10 fails when gpsd stays silent that long.
GRefPtr<GSocketClient> gpsdClient(guint timeoutSeconds) {
    GRefPtr<GSocketClient> client = adoptGRef(g_socket_client_new());
    g_socket_client_set_timeout(client.get(), timeoutSeconds);
    // gpsd is reached directly, never through a web proxy.
    g_socket_client_set_enable_proxy(client.get(), FALSE);
    return client;
}

// One watch of gpsd. Every asynchronous step holds the cancellable, which the
// destructor cancels: a step that completes after that returns before it touches the
// object.
class GpsdWatch final : public LocationUpdates {
  public:
    GpsdWatch(const std::string& address, LocationCallbacks callbacks)
        : callbacks_(std::move(callbacks)), cancellable_(adoptGRef(g_cancellable_new())) {
        GRefPtr<GSocketClient> client = gpsdClient(10);
        // GIO reads an optional port out of the address: "localhost" goes to 2947,
        // "localhost:3000" to 3000. The pending operation holds its own reference to the client,
        // which may therefore go out of scope here.
        g_socket_client_connect_to_host_async(client.get(), address.c_str(), kDefaultPort,
                                              cancellable_.get(), &GpsdWatch::onConnected,
                                              new Step{cancellable_, this});
    }
    // Cancelling does not run the pending completion here. It still arrives from the main loop
    // later, frees its Step and finds live() null.
    ~GpsdWatch() override { g_cancellable_cancel(cancellable_.get()); }

  private:
    // Owned by whichever operation is pending. It has its own reference to the cancellable because
    // it can outlive the watch, and the raw pointer may be followed only after live() has returned
    // it.
    struct Step {
        GRefPtr<GCancellable> cancellable;
        GpsdWatch* watch;
        // The watch, or null when it has gone.
        GpsdWatch* live() const {
            return g_cancellable_is_cancelled(cancellable.get()) ? nullptr : watch;
        }
    };

    static void onConnected(GObject* source, GAsyncResult* result, gpointer data) {
        // Ownership is taken back first, so each early return frees the Step.
        std::unique_ptr<Step> step(static_cast<Step*>(data));
        GErrorOut error;
        // The result is collected even for a cancelled step: a connection made just before the
        // watch went is then released here.
        GRefPtr<GSocketConnection> connection = adoptGRef(
            g_socket_client_connect_to_host_finish(G_SOCKET_CLIENT(source), result, error.out()));
        GpsdWatch* self = step->live();
        if (!self) {
            return;
        }
        if (!connection) {
            self->fail();
            return;
        }
        // The connection owns both of its streams, so it has to be kept for as long as they are
        // used.
        self->connection_ = connection;
        GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection.get()));
        // The size leaves out the terminating zero, which is not part of the command. The text is
        // static, as it must stay valid until the write completes.
        g_output_stream_write_all_async(out, kWatch, sizeof kWatch - 1, G_PRIORITY_DEFAULT,
                                        self->cancellable_.get(), &GpsdWatch::onWatchSent,
                                        step.release());
    }

    static void onWatchSent(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Step> step(static_cast<Step*>(data));
        GErrorOut error;
        const bool sent =
            g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, error.out());
        GpsdWatch* self = step->live();
        if (!self) {
            return;
        }
        if (!sent) {
            self->fail();
            return;
        }
        self->readMore(std::move(step));
    }

    // One read is outstanding at a time. The next one overwrites buffer_, so onRead has to turn
    // its contents into fixes before it calls this.
    void readMore(std::unique_ptr<Step> step) {
        GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection_.get()));
        g_input_stream_read_async(in, buffer_.data(), buffer_.size(), G_PRIORITY_DEFAULT,
                                  cancellable_.get(), &GpsdWatch::onRead, step.release());
    }

    static void onRead(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Step> step(static_cast<Step*>(data));
        GErrorOut error;
        const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, error.out());
        GpsdWatch* self = step->live();
        if (!self) {
            return;
        }
        if (read <= 0) {
            // gpsd went away (or the connection broke): the source has failed.
            self->fail();
            return;
        }
        // TCP may deliver several reports, or part of one, in a single read. Fixes are gathered
        // first and delivered later, since a callback that drops the watch would destroy lines_ in
        // the middle of feed().
        std::vector<LocationFix> fixes;
        self->lines_.feed(std::string_view(self->buffer_.data(), static_cast<size_t>(read)),
                          [&](std::string_view line) {
                              if (std::optional<GpsdFix> fix = readGpsdReport(line)) {
                                  fixes.push_back(LocationFix{fix->latitude, fix->longitude});
                              }
                          });
        // The next read is asked for first: a report may end the watch.
        GRefPtr<GCancellable> cancellable = step->cancellable;
        self->readMore(std::move(step));
        // If the first of three fixes makes the caller drop the watch, the check stops the loop
        // before the second and self is not touched again.
        for (const LocationFix& fix : fixes) {
            if (g_cancellable_is_cancelled(cancellable.get())) {
                return;
            }
            if (self->callbacks_.updated) {
                self->callbacks_.updated(fix);
            }
        }
    }

    // The flag is set before the callback runs, so the failure is reported at most once.
    void fail() {
        if (failed_) {
            return;
        }
        failed_ = true;
        if (callbacks_.failed) {
            callbacks_.failed();
        }
    }

    LocationCallbacks callbacks_;
    GRefPtr<GCancellable> cancellable_;
    GRefPtr<GSocketConnection> connection_;
    std::array<char, 4096> buffer_{};
    GpsdLineReader lines_;
    bool failed_ = false;
};

}  // namespace

GpsdLocationProvider::GpsdLocationProvider(std::string address)
    : address_(std::move(address)), cancellable_(adoptGRef(g_cancellable_new())) {}

// Ends the pending probes only; each watch has its own cancellable.
GpsdLocationProvider::~GpsdLocationProvider() {
    g_cancellable_cancel(cancellable_.get());
}

std::unique_ptr<LocationUpdates> GpsdLocationProvider::startUpdates(LocationCallbacks callbacks) {
    return std::make_unique<GpsdWatch>(address_, std::move(callbacks));
}

// Being able to connect is the whole test; nothing is sent. The callback is not called once the
// provider has been destroyed, though the Probe is still freed.
void GpsdLocationProvider::querySource(LocationAnswersCallback done) {
    struct Probe {
        GRefPtr<GCancellable> cancellable;
        LocationAnswersCallback done;
    };
    GRefPtr<GSocketClient> client = gpsdClient(2);
    g_socket_client_connect_to_host_async(
        client.get(), address_.c_str(), kDefaultPort, cancellable_.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Probe> probe(static_cast<Probe*>(data));
            GErrorOut error;
            GRefPtr<GSocketConnection> connection =
                adoptGRef(g_socket_client_connect_to_host_finish(G_SOCKET_CLIENT(source), result,
                                                                 error.out()));
            if (g_cancellable_is_cancelled(probe->cancellable.get())) {
                return;
            }
            if (connection) {
                // Closing leaves the pointer set, so it still tells the outcome below.
                g_io_stream_close(G_IO_STREAM(connection.get()), nullptr, nullptr);
            }
            if (probe->done) {
                probe->done(static_cast<bool>(connection));
            }
        },
        new Probe{cancellable_, std::move(done)});
}

}  // namespace tessera::gtk
