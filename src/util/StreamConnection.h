#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"
#include "util/Lifetime.h"

namespace tessera {

// One TCP client connection on the main context, shared by the page sockets and the IM
// client: an asynchronous connect (host names are looked up without blocking) with an
// optional time-out, a read loop that hands every completed read to the delegate, and a
// write queue that keeps order. Reads and writes go straight to the socket when it is
// ready (no task per operation): a write goes out within the call when the socket takes
// it, and what it does not take waits in the queue for room. Writes made before the
// connection is up wait in the queue. Destroying the connection cancels everything it
// started; no delegate call comes afterwards.
class StreamConnection {
  public:
    class Delegate {
      public:
        virtual ~Delegate() = default;
        // The connection is up (also after a secured handshake has replaced the stream).
        virtual void connectionEstablished() {}
        // One completed read, never empty.
        virtual void connectionReceived(std::string_view bytes) = 0;
        // The connection could not be made, or it ended (closed by the peer, an error or
        // a failed handshake). The reason is for console lines. Called once; nothing
        // follows it.
        virtual void connectionEnded(const std::string& reason) = 0;
        // Bytes that had to wait have been written and the queue fell to the low-water
        // mark: a writer that holds back may go on. Never called from inside write().
        virtual void connectionHasRoom() {}
    };

    explicit StreamConnection(Delegate& delegate);
    ~StreamConnection();
    StreamConnection(const StreamConnection&) = delete;
    StreamConnection& operator=(const StreamConnection&) = delete;

    // Starts connecting; no value for the time-out waits as long as the system does.
    void connect(const std::string& host, uint16_t port,
                 std::optional<std::chrono::milliseconds> timeout);
    // Queues the bytes; they are written in order once connected.
    void write(std::string bytes);
    // Upgrades the connection to TLS in place: reading pauses after the current read,
    // the handshake checks the server's certificate against the identity (the system's
    // trust store, or only the certificates of caFile when one is given), and the
    // delegate hears connectionEstablished again when it is done, or connectionEnded.
    // Call it from connectionReceived, after the server agreed.
    void startTls(const std::string& identity, const std::optional<std::string>& caFile);

    // Ends the connection now, dropping what is queued, without telling the delegate.
    void close();
    // Closes the connection and destroys it on a later turn of the loop: for owners that
    // let it go from inside one of its own calls.
    static void destroyLater(std::unique_ptr<StreamConnection> connection);
    // Instead of destroying a connection: one that is up finishes writing what is queued
    // (for at most the grace time) and then closes on its own, telling its delegate
    // nothing more; any other goes at once.
    static void closeWhenWritten(std::unique_ptr<StreamConnection> connection,
                                 std::chrono::milliseconds grace = std::chrono::seconds(10));

    bool isConnected() const { return connection_ != nullptr && !ended_; }
    bool isConnecting() const { return connecting_; }
    // Bytes queued and not yet written.
    size_t queuedBytes() const { return queuedBytes_; }
    // connectionHasRoom comes when the queued bytes fall to this many or fewer.
    void setLowWaterMark(size_t bytes) { lowWaterMark_ = bytes; }

  private:
    // Who flushes: the owner from inside write() hears of a failure only on a later turn
    // of the loop.
    enum class Caller { Owner, Loop };
    static void onConnected(GObject* source, GAsyncResult* result, gpointer data);
    static gboolean onReadable(gpointer data);
    static gboolean onWritable(GObject* stream, gpointer data);
    static void onHandshake(GObject* source, GAsyncResult* result, gpointer data);

    void startReading();
    void flush(Caller caller);
    void flushAndTell();
    void beginHandshake();
    void end(const std::string& reason);
    void endSoon(std::string reason);

    Delegate& delegate_;
    OwnedCancellable cancellable_;
    GRefPtr<GSocketClient> client_;
    GRefPtr<GIOStream> connection_;
    OwnedSource timeout_;
    // Ready to read; present while reading goes on.
    GUniquePtr<GSource> readSource_;
    // Room to write; present while queued bytes wait for it.
    GUniquePtr<GSource> writeSource_;
    // Reports a failed write on the next turn of the loop.
    OwnedSource failSource_;
    std::string endReason_;
    std::deque<std::string> queue_;
    // How much of the queue's first piece is written already.
    size_t frontWritten_ = 0;
    size_t queuedBytes_ = 0;
    size_t lowWaterMark_ = 64 * 1024;
    // Some queued bytes could not go out at once: connectionHasRoom follows when they have.
    bool waited_ = false;
    bool connecting_ = false;
    bool securing_ = false;
    // The server agreed to TLS while plain bytes still waited for room: the handshake
    // starts once they are written.
    bool tlsWaiting_ = false;
    std::string tlsIdentity_;
    std::optional<std::string> tlsCaFile_;
    bool ended_ = false;
    // Owned by nobody, finishing its writes (closeWhenWritten).
    bool detached_ = false;
    Lifetime lifetime_;
};

// Holds back an incomplete UTF-8 sequence at the end of a read (and, for texts that are
// percent-decoded later, an incomplete %xx escape), so a character split between two
// reads arrives whole with the second.
class Utf8CarryOver {
  public:
    enum class Escapes { Plain, Percent };
    explicit Utf8CarryOver(Escapes escapes = Escapes::Plain) : escapes_(escapes) {}

    // The carried bytes and the new ones, without the incomplete tail, which is kept for
    // the next call. A tail longer than any character could be is not held back.
    std::string take(std::string_view bytes);

  private:
    Escapes escapes_;
    std::string carried_;
};

}  // namespace tessera
