#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tessera::testing {

// A real HTTP server on 127.0.0.1 for tests: a libsoup SoupServer that runs on a thread
// of its own with its own main context, so it answers while a test blocks or spins the
// main thread's loop, and while another process (the tessera runner) talks to it.
//
//   LoopbackHttpServer server;
//   server.serve("/files/book.pdf", std::string(1000, 'x'));
//   std::string url = server.url("/files/book.pdf?piece=250&every=50");
//
// Paths it answers:
//   /echo...        the request as JSON: {"method","path","query","headers":{lower-case
//                   name: value},"body"} (the body as text, invalid UTF-8 replaced)
//   /form...        a form post taken apart, as JSON: {"method","contentType","fields":
//                   {name: value},"files":[{"name","filename","contentType","size","sha256",
//                   "magic" (the first four bytes in hex)}]}
//                   for multipart/form-data and application/x-www-form-urlencoded bodies
//   /status/N       status N with the body "status N body"
//   anything served with serve(): the bytes, with an ETag, Accept-Ranges and byte ranges
//                   ("bytes=N-" and "bytes=N-M": 206 with Content-Range; a start at or
//                   past the end: 416 with "bytes */size"; If-Range with another ETag:
//                   the whole body with 200)
//   other paths     404 with the body "not found"
//
// Query parameters change how any of them is answered (they combine):
//   piece=N&every=MS  the body goes out in pieces of N bytes, one every MS milliseconds
//   drop=N            the connection is closed after N bytes of the body (the head
//                     announces the whole length)
//   delay=MS          the head goes out only after MS milliseconds (a slow head)
//   norange=1         Range is ignored: always 200 with the whole body
//   nolength=1        no Content-Length: the body is sent chunked
class LoopbackHttpServer {
  public:
    struct Request {
        std::string method;
        std::string path;
        std::string query;
        // Names in lower case.
        std::map<std::string, std::string> headers;
        uint64_t bodySize = 0;

        std::string header(const std::string& lowerName) const {
            auto it = headers.find(lowerName);
            return it == headers.end() ? std::string() : it->second;
        }
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // "http://127.0.0.1:PORT" followed by the path (which may carry a query).
    std::string url(std::string_view path) const;
    uint16_t port() const { return port_; }

    // Serves the bytes at the path (without query); serving a path again replaces the
    // resource and gives it a new ETag, as a changed file on a real server would.
    void serve(const std::string& path, std::string body,
               const std::string& contentType = "application/octet-stream");

    // Every request answered so far, oldest first (the body's size only, not its bytes).
    std::vector<Request> requests() const;
    // The requests to the path (without query).
    std::vector<Request> requestsTo(const std::string& path) const;

    struct State;

  private:
    std::shared_ptr<State> state_;
    std::thread thread_;
    uint16_t port_ = 0;
};

}  // namespace tessera::testing
