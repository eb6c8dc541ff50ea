#include "util/StreamConnection.h"

#include <memory>
#include <utility>
#include <vector>

#include "util/GLibLifetime.h"
#include "util/TextCoding.h"

namespace tessera {

StreamConnection::StreamConnection(Delegate& delegate) : delegate_(delegate) {}

StreamConnection::~StreamConnection() {
    lifetime_.invalidate();
    readSource_.reset();
    writeSource_.reset();
    failSource_.cancel();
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
        timeout_ = OwnedSource::timeout(*timeout, [this] { end("connect timed out"); });
    }
    g_socket_client_connect_async(client_.get(), address.get(), cancellable_.get(),
                                  &StreamConnection::onConnected, this);
}

void StreamConnection::onConnected(GObject* source, GAsyncResult* result, gpointer data) {
    GErrorOut error;
    GRefPtr<GSocketConnection> connection =
        adoptGRef(g_socket_client_connect_finish(G_SOCKET_CLIENT(source), result, error.out()));
    auto* owner = completionOwner<StreamConnection>(data, error.get());
    if (!owner) {
        return;
    }
    StreamConnection& self = *owner;
    self.connecting_ = false;
    self.timeout_.cancel();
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
    self.startReading();
    self.flushAndTell();
}

void StreamConnection::startReading() {
    if (readSource_ || securing_ || ended_ || detached_ || !connection_) {
        return;
    }
    if (G_IS_SOCKET_CONNECTION(connection_.get())) {
        // A plain connection waits on its socket alone. The loop would otherwise take the
        // socket out of its poll set for every dispatch and put it back afterwards (a
        // stream's source wraps the socket's as a child, which cannot be told otherwise),
        // waking itself twice per read for nothing.
        GSocket* socket = g_socket_connection_get_socket(G_SOCKET_CONNECTION(connection_.get()));
        readSource_.reset(g_socket_create_source(socket, G_IO_IN, nullptr));
        g_source_set_callback(readSource_.get(),
                              G_SOURCE_FUNC(+[](GSocket*, GIOCondition, gpointer data) -> gboolean {
                                  return onReadable(data);
                              }),
                              this, nullptr);
        g_source_set_can_recurse(readSource_.get(), TRUE);
    } else {
        // A secured stream may hold decrypted bytes the socket no longer shows: its own
        // source knows.
        GInputStream* input = g_io_stream_get_input_stream(connection_.get());
        readSource_.reset(
            g_pollable_input_stream_create_source(G_POLLABLE_INPUT_STREAM(input), nullptr));
        g_source_set_callback(
            readSource_.get(),
            G_SOURCE_FUNC(+[](GObject*, gpointer data) -> gboolean { return onReadable(data); }),
            this, nullptr);
    }
    g_source_attach(readSource_.get(), g_main_context_get_thread_default());
}

// One read per wake-up: the source stays ready while more is waiting. Whatever the delegate
// does meanwhile (ending, securing or destroying the connection) removes this source, so
// nothing here touches the connection after the delegate's call.
gboolean StreamConnection::onReadable(gpointer data) {
    auto& self = *static_cast<StreamConnection*>(data);
    // The bytes are handed on from here rather than from a member, so they outlive a
    // delegate that destroys the connection from inside its call.
    thread_local char buffer[64 * 1024];
    GErrorOut error;
    GInputStream* input = g_io_stream_get_input_stream(self.connection_.get());
    gssize got = g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(input), buffer,
                                                          sizeof buffer, nullptr, error.out());
    if (got < 0) {
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
            return G_SOURCE_CONTINUE;
        }
        self.end(std::string("read failed: ") + error.message());
        return G_SOURCE_REMOVE;
    }
    if (got == 0) {
        self.end("closed by the peer");
        return G_SOURCE_REMOVE;
    }
    self.delegate_.connectionReceived(std::string_view(buffer, static_cast<size_t>(got)));
    return G_SOURCE_CONTINUE;
}

void StreamConnection::write(std::string bytes) {
    if (ended_ || bytes.empty()) {
        return;
    }
    queuedBytes_ += bytes.size();
    queue_.push_back(std::move(bytes));
    if (!writeSource_) {
        flush(Caller::Owner);
    }
    if (!queue_.empty()) {
        waited_ = true;
    }
}

// Writes what the stream takes without waiting, joining queued pieces into one system
// call; the rest waits until the stream has room again.
void StreamConnection::flush(Caller caller) {
    if (writeSource_ || ended_ || !connection_ || (securing_ && !tlsWaiting_)) {
        return;
    }
    GOutputStream* output = g_io_stream_get_output_stream(connection_.get());
    while (!queue_.empty()) {
        constexpr size_t kMaxPieces = 16;
        GOutputVector pieces[kMaxPieces];
        size_t count = 0;
        for (auto piece = queue_.begin(); piece != queue_.end() && count < kMaxPieces;
             ++piece, ++count) {
            size_t skip = count == 0 ? frontWritten_ : 0;
            pieces[count] = {piece->data() + skip, piece->size() - skip};
        }
        gsize written = 0;
        GErrorOut error;
        GPollableReturn result = g_pollable_output_stream_writev_nonblocking(
            G_POLLABLE_OUTPUT_STREAM(output), pieces, count, &written, nullptr, error.out());
        if (result == G_POLLABLE_RETURN_WOULD_BLOCK) {
            writeSource_.reset(
                g_pollable_output_stream_create_source(G_POLLABLE_OUTPUT_STREAM(output), nullptr));
            g_source_set_callback(writeSource_.get(), G_SOURCE_FUNC(&StreamConnection::onWritable),
                                  this, nullptr);
            g_source_attach(writeSource_.get(), g_main_context_get_thread_default());
            return;
        }
        if (result == G_POLLABLE_RETURN_FAILED) {
            std::string reason = std::string("write failed: ") + error.message();
            if (caller == Caller::Owner) {
                endSoon(std::move(reason));  // not from inside the owner's own call
            } else {
                end(reason);
            }
            return;
        }
        queuedBytes_ -= written;
        while (written > 0) {
            size_t left = queue_.front().size() - frontWritten_;
            if (written < left) {
                frontWritten_ += written;
                break;
            }
            written -= left;
            frontWritten_ = 0;
            queue_.pop_front();
        }
    }
}

gboolean StreamConnection::onWritable(GObject*, gpointer data) {
    auto& self = *static_cast<StreamConnection*>(data);
    // Dropping the source inside its own dispatch is safe: the loop holds it until it returns.
    self.writeSource_.reset();
    self.flushAndTell();
    return G_SOURCE_REMOVE;
}

// Flushes from the loop (after connecting, securing or waiting for room) and tells whoever
// waits what follows from it.
void StreamConnection::flushAndTell() {
    WeakLifetime alive = lifetime_.weak();
    flush(Caller::Loop);
    if (!alive || ended_ || writeSource_) {
        return;
    }
    if (detached_) {
        delete this;
        return;
    }
    if (tlsWaiting_) {
        beginHandshake();
        return;
    }
    if (waited_ && queuedBytes_ <= lowWaterMark_) {
        waited_ = false;
        delegate_.connectionHasRoom();
    }
}

void StreamConnection::endSoon(std::string reason) {
    if (failSource_.isActive()) {
        return;
    }
    endReason_ = std::move(reason);
    failSource_ = OwnedSource::idle([this] { end(endReason_); });
}

void StreamConnection::startTls(const std::string& identity,
                                const std::optional<std::string>& caFile) {
    if (!connection_ || ended_ || securing_) {
        return;
    }
    securing_ = true;
    readSource_.reset();
    tlsIdentity_ = identity;
    tlsCaFile_ = caFile;
    // What the plain stream has not taken yet goes out before the handshake.
    tlsWaiting_ = writeSource_ != nullptr;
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
                                     cancellable_.get(), &StreamConnection::onHandshake, this);
}

void StreamConnection::onHandshake(GObject* source, GAsyncResult* result, gpointer data) {
    GErrorOut error;
    gboolean done =
        g_tls_connection_handshake_finish(G_TLS_CONNECTION(source), result, error.out());
    auto* owner = completionOwner<StreamConnection>(data, error.get());
    if (!owner) {
        return;
    }
    StreamConnection& self = *owner;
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
    self.startReading();
    self.flushAndTell();
}

void StreamConnection::destroyLater(std::unique_ptr<StreamConnection> connection) {
    if (!connection) {
        return;
    }
    connection->close();
    // On the connection's own context, like everything else it does.
    runSoon([doomed = connection.release()] { delete doomed; }, G_PRIORITY_DEFAULT_IDLE);
}

void StreamConnection::close() {
    if (ended_) {
        return;
    }
    ended_ = true;
    connecting_ = false;
    timeout_.cancel();
    readSource_.reset();
    writeSource_.reset();
    failSource_.cancel();
    g_cancellable_cancel(cancellable_.get());
    if (connection_) {
        g_io_stream_close(connection_.get(), nullptr, nullptr);
    }
    queue_.clear();
    frontWritten_ = 0;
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
        !connection->writeSource_) {
        return;  // destroyed here
    }
    StreamConnection* self = connection.release();
    self->detached_ = true;
    self->readSource_.reset();
    self->timeout_ = OwnedSource::timeout(
        grace, [self] { self->end("the peer did not take the last writes in time"); });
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
