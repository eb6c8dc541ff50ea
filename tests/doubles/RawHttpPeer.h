#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace tessera::testing {

// A hostile HTTP server on 127.0.0.1 that speaks through a handler written by the test:
// it reads each request's head and lets the handler write whatever bytes it likes (lying
// lengths, endless bodies, coded bodies the client did not ask for). It runs on a thread
// of its own; writes wait while the client is not reading, so a client that stops reading
// slows it down, and everything stops when the peer is destroyed.
//
//   RawHttpPeer peer([](const std::string& head, RawHttpPeer::Connection& out) {
//       out.write("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n");
//       while (out.write(std::string(1 << 20, 'x'))) {}
//   });
class RawHttpPeer {
  public:
    class Connection {
      public:
        // Writes all the bytes; false when the client has gone (or the peer is stopping).
        bool write(std::string_view bytes);

      private:
        friend class RawHttpPeer;
        Connection(int fd, RawHttpPeer& peer) : fd_(fd), peer_(peer) {}
        int fd_;
        RawHttpPeer& peer_;
    };
    using Handler = std::function<void(const std::string& requestHead, Connection& out)>;

    explicit RawHttpPeer(Handler handler);
    ~RawHttpPeer();
    RawHttpPeer(const RawHttpPeer&) = delete;
    RawHttpPeer& operator=(const RawHttpPeer&) = delete;

    std::string url(std::string_view path) const;
    // Body and head bytes written to clients so far.
    uint64_t bytesWritten() const { return written_; }

  private:
    void serve();

    Handler handler_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<uint64_t> written_{0};
    std::thread thread_;
};

// The bytes gzip-coded (for bodies that grow when they are decoded).
std::string gzipBytes(std::string_view plain);

}  // namespace tessera::testing
