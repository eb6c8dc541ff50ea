#pragma once

// A TCP peer that floods a page's socket as fast as loopback allows, and the page that
// measures itself meanwhile by its own clock: the longest gap between runs of a 10 ms
// timer and the longest bridge round trip (a command and its callback). Shared by the
// flood test and the flood benchmark.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>

namespace tessera::testing {

// Accepts one connection and writes to it without pause until it is stopped or the
// client goes.
class FloodPeer {
  public:
    FloodPeer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { flood(); });
    }
    ~FloodPeer() {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }
    uint16_t port() const { return port_; }
    uint64_t sent() const { return sent_; }

  private:
    void flood() {
        pollfd wait{listener_, POLLIN, 0};
        while (!stopping_ && ::poll(&wait, 1, 50) <= 0) {
        }
        if (stopping_) {
            return;
        }
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const std::string block(256 * 1024, 'f');
        while (!stopping_) {
            ssize_t n = ::send(fd, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent_ += static_cast<uint64_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd room{fd, POLLOUT, 0};
                ::poll(&room, 1, 50);
            } else {
                break;
            }
        }
        ::close(fd);
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<uint64_t> sent_{0};
    std::thread thread_;
};

// The page: report() answers JSON with "received" (characters), "maxGap" and "maxTrip"
// (milliseconds), "trips" and "flooding" (milliseconds since the first data arrived).
inline std::string floodPage(uint16_t port) {
    std::string page = R"(<!doctype html><html><body><script>
var received = 0, floodStart = 0, maxGap = 0, last = 0, trips = [], tripStart = 0, next = 100;
function tick() {
  var now = performance.now();
  if (floodStart && last) { maxGap = Math.max(maxGap, now - last); }
  last = now;
}
function trip() { tripStart = performance.now(); uexSocketMgr.createTCPSocket(String(++next)); }
function uexOnload() {
  setInterval(tick, 10);
  uexSocketMgr.onData = function (id, data) {
    if (!floodStart) { floodStart = performance.now(); last = 0; setTimeout(trip, 20); }
    received += data.length;
  };
  uexSocketMgr.cbCreateTCPSocket = function (id, type, value) {
    if (id >= 100) { trips.push(performance.now() - tripStart); setTimeout(trip, 20); }
  };
  uexSocketMgr.createTCPSocket('1');
  uexSocketMgr.setInetAddressAndPort('1', '127.0.0.1', 'PORT');
}
function report() {
  return JSON.stringify({received: received, maxGap: maxGap, trips: trips.length,
                         maxTrip: trips.length ? Math.max.apply(null, trips) : -1,
                         flooding: floodStart > 0 ? performance.now() - floodStart : 0});
}
</script></body></html>)";
    page.replace(page.find("PORT"), 4, std::to_string(port));
    return page;
}

}  // namespace tessera::testing
