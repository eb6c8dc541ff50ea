/*
 * Two echo-capable socket peers run inside the test's own thread, with GLib callbacks attached to
 * the default main context doing the receiving. Nothing is accepted, read or echoed until the test
 * iterates that context, so a test starts its client with port() and then turns the loop. The
 * system picks each port, which keeps tests from colliding on a fixed number. The TCP side chains
 * one asynchronous read after another, while the UDP side reacts to a readiness source.
 */
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>

namespace tessera::testing {

// A TCP peer on the loopback interface, served by the main context: it takes one
// connection, keeps everything it receives, echoes it back when asked to, and sends what
// the test tells it to.
class TcpPeer {
  public:
    explicit TcpPeer(bool echo = false) : echo_(echo) {
        service_ = g_socket_service_new();
        port_ = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(service_), nullptr, nullptr);
        g_signal_connect(service_, "incoming", G_CALLBACK(&TcpPeer::onIncoming), this);
        g_socket_service_start(service_);
    }
    // A read is still pending if a client had connected. Cancelling it does not call onRead here;
    // the callback comes on a later turn of the loop, after this object is gone.
    ~TcpPeer() {
        g_socket_service_stop(service_);
        g_socket_listener_close(G_SOCKET_LISTENER(service_));
        if (cancellable_) {
            g_cancellable_cancel(cancellable_);
            g_object_unref(cancellable_);
        }
        if (connection_) {
            g_io_stream_close(G_IO_STREAM(connection_), nullptr, nullptr);
            g_object_unref(connection_);
        }
        g_object_unref(service_);
    }

    uint16_t port() const { return port_; }
    // Stays true after the other end closes, because connection_ is not cleared when a read ends.
    bool connected() const { return connection_ != nullptr; }
    const std::string& received() const { return received_; }

    // Needs an accepted connection, so wait for connected() first. The write blocks until all
    // bytes are handed over.
    void send(const std::string& bytes) {
        g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection_)),
                                  bytes.data(), bytes.size(), nullptr, nullptr, nullptr);
        g_output_stream_flush(g_io_stream_get_output_stream(G_IO_STREAM(connection_)), nullptr,
                              nullptr);
    }

  private:
    static gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*,
                               gpointer data) {
        auto* self = static_cast<TcpPeer*>(data);
        if (self->connection_) {
            return FALSE;
        }
        // The service drops its own reference after the signal, so the peer takes one to keep the
        // connection open.
        self->connection_ = G_SOCKET_CONNECTION(g_object_ref(connection));
        self->cancellable_ = g_cancellable_new();
        self->readNext();
        return TRUE;
    }

    void readNext() {
        g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(connection_)), buffer_,
                                  sizeof buffer_, G_PRIORITY_DEFAULT, cancellable_,
                                  &TcpPeer::onRead, this);
    }

    static void onRead(GObject* source, GAsyncResult* result, gpointer data) {
        gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
        if (n <= 0) {
            return;  // closed, failed or cancelled (then the peer may be gone)
        }
        // The cast and every use of the peer must stay below the check above.
        auto* self = static_cast<TcpPeer*>(data);
        std::string bytes(self->buffer_, static_cast<size_t>(n));
        self->received_ += bytes;
        if (self->echo_) {
            self->send(bytes);
        }
        self->readNext();
    }

    bool echo_;
    GSocketService* service_ = nullptr;
    GSocketConnection* connection_ = nullptr;
    GCancellable* cancellable_ = nullptr;
    uint16_t port_ = 0;
    // Longer data comes in several reads: 100000 bytes take at least two, joined in received_ and
    // echoed piece by piece.
    char buffer_[65536];
    std::string received_;
};

// A UDP peer on the loopback interface that answers every datagram with the same bytes.
class UdpEchoPeer {
  public:
    UdpEchoPeer() {
        socket_ = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP,
                               nullptr);
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
        g_socket_bind(socket_, address, FALSE, nullptr);
        g_object_unref(address);
        g_object_unref(loopback);
        // Binding to port 0 leaves the choice to the system, so the real number has to be read
        // back from the socket.
        GSocketAddress* bound = g_socket_get_local_address(socket_, nullptr);
        port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
        g_object_unref(bound);
        // A wake-up without a datagram then returns an error at once instead of stalling the main
        // loop.
        g_socket_set_blocking(socket_, FALSE);
        source_ = g_socket_create_source(socket_, G_IO_IN, nullptr);
        GSocketSourceFunc echo = [](GSocket* socket, GIOCondition, gpointer) -> gboolean {
            char buffer[65536];
            GSocketAddress* from = nullptr;
            gssize n =
                g_socket_receive_from(socket, &from, buffer, sizeof buffer, nullptr, nullptr);
            // Zero counts as success, so an empty datagram is answered with an empty one.
            if (n >= 0 && from) {
                g_socket_send_to(socket, from, buffer, static_cast<gsize>(n), nullptr, nullptr);
            }
            if (from) {
                g_object_unref(from);
            }
            return G_SOURCE_CONTINUE;
        };
        g_source_set_callback(source_, G_SOURCE_FUNC(echo), nullptr, nullptr);
        g_source_attach(source_, nullptr);
    }
    ~UdpEchoPeer() {
        // Destroying detaches the source from the context before its socket closes; the unref then
        // gives up the reference held here.
        g_source_destroy(source_);
        g_source_unref(source_);
        g_socket_close(socket_, nullptr);
        g_object_unref(socket_);
    }
    uint16_t port() const { return port_; }

  private:
    GSocket* socket_ = nullptr;
    GSource* source_ = nullptr;
    uint16_t port_ = 0;
};

}  // namespace tessera::testing
