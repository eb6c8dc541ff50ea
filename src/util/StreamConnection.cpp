#include "util/StreamConnection.h"

#include <memory>
#include <utility>
#include <vector>

#include "util/TextCoding.h"

namespace tessera {

// What an asynchronous call carries to its completion: the connection while it lives,
// and the bytes being written, which must outlive the connection if it goes first.
struct StreamConnection::Operation {
    WeakLifetime alive;
    StreamConnection* connection;
    std::string bytes;
};

StreamConnection::StreamConnection(Delegate& delegate)
    : delegate_(delegate), cancellable_(adoptGRef(g_cancellable_new())) {}

StreamConnection::~StreamConnection() {
    lifetime_.invalidate();
    g_cancellable_cancel(cancellable_.get());
    if (connection_) {
        // Closing without waiting: the socket goes now, pending writes are dropped.
        g_io_stream_close(connection_.get(), nullptr, nullptr);
    }
}

void StreamConnection::connect(const std::string& host, uint16_t port,
                               std::optional<std::chrono::milliseconds> timeout) {
    if (connecting_ || connection_) {
        return;
    }
    connecting_ = true;
    client_ = adoptGRef(g_socket_client_new());
    GRefPtr<GSocketConnectable> address = adoptGRef(g_network_address_new(host.c_str(), port));
    if (timeout) {
        // The connect's own cancellable is the connection's: a time-out ends the connection
        // anyway, so nothing else is left to keep.
        timeout_.reset(g_timeout_source_new(static_cast<guint>(timeout->count())));
        auto* op = new Operation{lifetime_.weak(), this, {}};
        g_source_set_callback(
            timeout_.get(),
            [](gpointer data) -> gboolean {
                auto* op = static_cast<Operation*>(data);
                if (op->alive) {
                    op->connection->end("connect timed out");
                }
                return G_SOURCE_REMOVE;
            },
            op, [](gpointer data) { delete static_cast<Operation*>(data); });
        g_source_attach(timeout_.get(), g_main_context_get_thread_default());
    }
    g_socket_client_connect_async(client_.get(), address.get(), cancellable_.get(),
                                  &StreamConnection::onConnected,
                                  new Operation{lifetime_.weak(), this, {}});
}

void StreamConnection::onConnected(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Operation> op(static_cast<Operation*>(data));
    GErrorOut error;
    GRefPtr<GSocketConnection> connection =
        adoptGRef(g_socket_client_connect_finish(G_SOCKET_CLIENT(source), result, error.out()));
    if (!op->alive) {
        return;
    }
    StreamConnection& self = *op->connection;
    self.connecting_ = false;
    self.timeout_.reset();
    if (!connection) {
        self.end(std::string("connect failed: ") + error.message());
        return;
    }
    self.connection_ = GRefPtr<GIOStream>(adoptGRef(G_IO_STREAM(connection.release())));
    WeakLifetime alive = self.lifetime_.weak();
    self.delegate_.connectionEstablished();
    if (!alive) {
        return;
    }
    self.readNext();
    self.writeNext();
}

void StreamConnection::readNext() {
    if (reading_ || securing_ || ended_ || !connection_) {
        return;
    }
    reading_ = true;
    constexpr gsize kReadSize = 64 * 1024;
    g_input_stream_read_bytes_async(
        g_io_stream_get_input_stream(connection_.get()), kReadSize, G_PRIORITY_DEFAULT,
        cancellable_.get(), &StreamConnection::onRead, new Operation{lifetime_.weak(), this, {}});
}

void StreamConnection::onRead(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Operation> op(static_cast<Operation*>(data));
    GErrorOut error;
    GUniquePtr<GBytes> bytes(
        g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, error.out()));
    if (!op->alive) {
        return;
    }
    StreamConnection& self = *op->connection;
    self.reading_ = false;
    if (self.detached_) {
        return;  // nobody listens any more; the writes decide when it goes
    }
    if (!bytes) {
        self.end(std::string("read failed: ") + error.message());
        return;
    }
    gsize size = 0;
    const char* start = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    if (size == 0) {
        self.end("closed by the peer");
        return;
    }
    WeakLifetime alive = self.lifetime_.weak();
    self.delegate_.connectionReceived(std::string_view(start, size));
    if (alive) {
        self.readNext();
    }
}

void StreamConnection::write(std::string bytes) {
    if (ended_ || bytes.empty()) {
        return;
    }
    queuedBytes_ += bytes.size();
    queue_.push_back(std::move(bytes));
    writeNext();
}

void StreamConnection::writeNext() {
    if (writing_ || securing_ || ended_ || !connection_ || queue_.empty()) {
        return;
    }
    writing_ = true;
    // Small pieces are joined, so a burst of stanzas goes out in few system calls.
    auto* op = new Operation{lifetime_.weak(), this, std::move(queue_.front())};
    queue_.pop_front();
    constexpr size_t kJoinLimit = 64 * 1024;
    while (!queue_.empty() && op->bytes.size() + queue_.front().size() <= kJoinLimit) {
        op->bytes += queue_.front();
        queue_.pop_front();
    }
    g_output_stream_write_all_async(g_io_stream_get_output_stream(connection_.get()),
                                    op->bytes.data(), op->bytes.size(), G_PRIORITY_DEFAULT,
                                    cancellable_.get(), &StreamConnection::onWritten, op);
}

void StreamConnection::onWritten(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Operation> op(static_cast<Operation*>(data));
    GErrorOut error;
    gboolean written =
        g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, error.out());
    if (!op->alive) {
        return;
    }
    StreamConnection& self = *op->connection;
    self.writing_ = false;
    if (!written) {
        self.end(std::string("write failed: ") + error.message());
        return;
    }
    self.queuedBytes_ -= op->bytes.size();
    self.writeNext();
    if (self.detached_) {
        if (!self.writing_) {
            delete &self;
        }
        return;
    }
    if (self.tlsWaiting_) {
        self.beginHandshake();
        return;
    }
    if (self.queuedBytes_ <= self.lowWaterMark_) {
        self.delegate_.connectionHasRoom();
    }
}

void StreamConnection::startTls(const std::string& identity,
                                const std::optional<std::string>& caFile) {
    if (!connection_ || ended_ || securing_) {
        return;
    }
    securing_ = true;
    tlsIdentity_ = identity;
    tlsCaFile_ = caFile;
    tlsWaiting_ = writing_;
    if (!tlsWaiting_) {
        beginHandshake();
    }
}

void StreamConnection::beginHandshake() {
    tlsWaiting_ = false;
    GErrorOut error;
    GRefPtr<GSocketConnectable> serverIdentity =
        adoptGRef(g_network_address_new(tlsIdentity_.c_str(), 0));
    GRefPtr<GIOStream> tls = adoptGRef(
        g_tls_client_connection_new(connection_.get(), serverIdentity.get(), error.out()));
    if (!tls) {
        end(std::string("TLS is not available: ") + error.message());
        return;
    }
    if (tlsCaFile_) {
        GErrorOut fileError;
        GRefPtr<GTlsDatabase> database =
            adoptGRef(g_tls_file_database_new(tlsCaFile_->c_str(), fileError.out()));
        if (!database) {
            end(std::string("the CA file cannot be read: ") + fileError.message());
            return;
        }
        g_tls_connection_set_database(G_TLS_CONNECTION(tls.get()), database.get());
    }
    connection_ = tls;
    g_tls_connection_handshake_async(G_TLS_CONNECTION(tls.get()), G_PRIORITY_DEFAULT,
                                     cancellable_.get(), &StreamConnection::onHandshake,
                                     new Operation{lifetime_.weak(), this, {}});
}

void StreamConnection::onHandshake(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Operation> op(static_cast<Operation*>(data));
    GErrorOut error;
    gboolean done =
        g_tls_connection_handshake_finish(G_TLS_CONNECTION(source), result, error.out());
    if (!op->alive) {
        return;
    }
    StreamConnection& self = *op->connection;
    self.securing_ = false;
    if (!done) {
        self.end(std::string("TLS handshake failed: ") + error.message());
        return;
    }
    WeakLifetime alive = self.lifetime_.weak();
    self.delegate_.connectionEstablished();
    if (!alive) {
        return;
    }
    self.readNext();
    self.writeNext();
}

void StreamConnection::destroyLater(std::unique_ptr<StreamConnection> connection) {
    if (!connection) {
        return;
    }
    connection->close();
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            delete static_cast<StreamConnection*>(data);
            return G_SOURCE_REMOVE;
        },
        connection.release(), nullptr);
}

void StreamConnection::close() {
    if (ended_) {
        return;
    }
    ended_ = true;
    connecting_ = false;
    timeout_.reset();
    g_cancellable_cancel(cancellable_.get());
    if (connection_) {
        g_io_stream_close(connection_.get(), nullptr, nullptr);
    }
    queue_.clear();
    queuedBytes_ = 0;
}

void StreamConnection::end(const std::string& reason) {
    if (ended_) {
        return;
    }
    close();
    if (detached_) {
        delete this;
        return;
    }
    delegate_.connectionEnded(reason);
}

void StreamConnection::closeWhenWritten(std::unique_ptr<StreamConnection> connection,
                                        std::chrono::milliseconds grace) {
    if (!connection || !connection->isConnected() || connection->securing_ ||
        (connection->queue_.empty() && !connection->writing_)) {
        return;  // destroyed here
    }
    StreamConnection* self = connection.release();
    self->detached_ = true;
    self->timeout_.reset(g_timeout_source_new(static_cast<guint>(grace.count())));
    g_source_set_callback(
        self->timeout_.get(),
        [](gpointer data) -> gboolean {
            auto* op = static_cast<Operation*>(data);
            if (op->alive) {
                op->connection->end("the peer did not take the last writes in time");
            }
            return G_SOURCE_REMOVE;
        },
        new Operation{self->lifetime_.weak(), self, {}},
        [](gpointer data) { delete static_cast<Operation*>(data); });
    g_source_attach(self->timeout_.get(), g_main_context_get_thread_default());
}

namespace {

// How many bytes the UTF-8 sequence that starts with this byte has; 0 for a byte that
// cannot start one (a continuation byte or an invalid one).
size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// One byte of the text: a raw byte or, in percent mode, a %xx escape.
struct Unit {
    size_t offset;
    unsigned char value;
};

}  // namespace

std::string Utf8CarryOver::take(std::string_view bytes) {
    std::string text = std::move(carried_);
    carried_.clear();
    text.append(bytes);

    size_t end = text.size();
    if (escapes_ == Escapes::Percent) {
        // A trailing "%" or "%x" is the start of an escape whose rest comes next.
        if (end >= 1 && text[end - 1] == '%') {
            end -= 1;
        } else if (end >= 2 && text[end - 2] == '%' && hexDigitValue(text[end - 1]) >= 0) {
            end -= 2;
        }
    }
    // The last (up to four) bytes, newest first.
    std::vector<Unit> units;
    size_t at = end;
    while (at > 0 && units.size() < 4) {
        if (escapes_ == Escapes::Percent && at >= 3 && text[at - 3] == '%' &&
            hexDigitValue(text[at - 2]) >= 0 && hexDigitValue(text[at - 1]) >= 0) {
            units.push_back({at - 3, static_cast<unsigned char>(hexDigitValue(text[at - 2]) * 16 +
                                                                hexDigitValue(text[at - 1]))});
            at -= 3;
        } else {
            units.push_back({at - 1, static_cast<unsigned char>(text[at - 1])});
            at -= 1;
        }
    }
    // Walk back over continuation bytes to the lead of the last sequence; hold it back
    // when fewer bytes follow it than it needs.
    for (size_t i = 0; i < units.size(); ++i) {
        unsigned char value = units[i].value;
        if ((value & 0xC0) == 0x80) {
            continue;
        }
        size_t needed = sequenceLength(value);
        if (needed > i + 1) {
            end = units[i].offset;
        }
        break;
    }
    carried_ = text.substr(end);
    text.resize(end);
    return text;
}

}  // namespace tessera
