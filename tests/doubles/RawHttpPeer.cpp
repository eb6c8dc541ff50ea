/*
 * Serves test-written bytes over a loopback socket, one connection at a time, on a background
 * thread. The constructor binds and listens before it starts the thread, so the port is known once
 * the object exists. The thread collects a request head, passes it to the handler with a
 * Connection, and closes the socket when the handler returns. The stop flag, checked between short
 * waits, ends both the accept loop and a pending write.
 */
#include "doubles/RawHttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <stdexcept>

namespace tessera::testing {

namespace {

// How long a wait on the socket lasts before the peer checks whether it must stop.
constexpr int kPollMilliseconds = 50;

}  // namespace

bool RawHttpPeer::Connection::write(std::string_view bytes) {
    while (!bytes.empty()) {
        if (peer_.stopping_) {
            return false;
        }
        // MSG_DONTWAIT makes a full socket buffer return EAGAIN, so the loop gets back to the stop
        // flag; a blocking send could hold up the destructor's join. MSG_NOSIGNAL turns a closed
        // connection into an error instead of a SIGPIPE, which would end the test process.
        ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<size_t>(sent));
            peer_.written_ += static_cast<uint64_t>(sent);
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            pollfd wait{fd_, POLLOUT, 0};
            ::poll(&wait, 1, kPollMilliseconds);
            continue;
        }
        return false;
    }
    return true;
}

RawHttpPeer::RawHttpPeer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The port stays 0, so the system picks a free one; getsockname below writes it back into
    // address.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the raw HTTP peer cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

RawHttpPeer::~RawHttpPeer() {
    // Set before the join, since serve returns only once it sees the flag. The listener is closed
    // after it, because the thread polls that descriptor until then.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string RawHttpPeer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void RawHttpPeer::serve() {
    while (!stopping_) {
        pollfd wait{listener_, POLLIN, 0};
        if (::poll(&wait, 1, kPollMilliseconds) <= 0) {
            continue;
        }
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::string head;
        char buffer[4096];
        while (!stopping_ && head.find("\r\n\r\n") == std::string::npos) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, kPollMilliseconds) <= 0) {
                continue;
            }
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            // A read may also bring the first bytes of the body, and these reach the handler as
            // part of head.
            head.append(buffer, static_cast<size_t>(n));
        }
        if (head.find("\r\n\r\n") != std::string::npos) {
            Connection out(fd, *this);
            handler_(head, out);
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

std::string gzipBytes(std::string_view plain) {
    z_stream stream{};
    // 15 + 16: a gzip wrapper around the deflate data.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single Z_FINISH call has room to finish; the
    // resize to total_out then drops the unused tail.
    std::string coded(deflateBound(&stream, plain.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(coded.data());
    stream.avail_out = static_cast<uInt>(coded.size());
    deflate(&stream, Z_FINISH);
    coded.resize(stream.total_out);
    deflateEnd(&stream);
    return coded;
}

}  // namespace tessera::testing
