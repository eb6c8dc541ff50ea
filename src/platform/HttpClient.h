#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessera {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class HttpMethod { Get, Post };

// A file sent as one part of a multipart/form-data body. The file is read while the body
// goes out, so a large file is never held in memory.
struct HttpFormFile {
    std::string name;      // the form field
    std::string path;      // the file on disk
    std::string fileName;  // the file name the server is told
    // Empty: chosen by the client from the file name.
    std::string contentType;
};

// A multipart/form-data body (RFC 7578): the text fields, then the files.
struct HttpMultipartForm {
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<HttpFormFile> files;
};

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    // An http:// or https:// address; anything else fails with InvalidAddress.
    std::string url;
    HttpHeaders headers;
    // The body of a POST, sent as it is, with its content type.
    std::string body;
    std::string contentType = "application/x-www-form-urlencoded";
    // When set, the body of a POST is this form instead of body and contentType; the
    // client encodes it, boundary and part headers included, and streams its files.
    std::optional<HttpMultipartForm> multipartForm;
    // The longest time the request may stay idle: nothing connected, sent or received.
    // A reply that keeps trickling bytes in does not time out.
    std::chrono::milliseconds timeout = std::chrono::seconds(90);
    // A reply body longer than this fails the request with TooLarge as soon as the limit
    // is passed (also when the body is handed over piece by piece). No limit when unset.
    std::optional<uint64_t> maxBodySize;
    // Whether a body sent with a content coding (gzip, deflate, br) is decoded. When it
    // is, the size limit counts the decoded bytes, so a small coded body cannot become a
    // large one; when it is not, the body is the bytes the server sent (files are written
    // that way, so sizes and ranges mean bytes on disk).
    bool decodeContent = true;
};

struct HttpResponse {
    int status = 0;
    std::string reason;
    HttpHeaders headers;
    // The address that answered, after redirects.
    std::string finalUrl;
    // The length the server announced, when it announced one.
    std::optional<uint64_t> expectedLength;
    // The whole body, unless the caller took it piece by piece with onData.
    std::string body;

    // The first header of that name (names compare without letter case).
    std::optional<std::string> header(std::string_view name) const;
};

enum class HttpErrorKind {
    InvalidAddress,  // not an http:// or https:// address the client can request
    TimedOut,        // idle for longer than the request's time-out
    TooLarge,        // the body passed the request's size limit
    Tls,             // the server's certificate was not accepted, or the handshake failed
    Network,         // connection refused or closed, name not resolved, protocol errors
    File,            // a file of the request body cannot be read (or changed its size)
};

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::Network;
    // A description for console lines; it never holds request bodies or headers.
    std::string message;
};

// How a request ended. An HTTP error status (404, 500, ...) is a completed request with
// that status, not an error: the caller decides what a status means.
struct HttpCompletion {
    // Status and headers as far as they arrived (status 0 when no response came).
    HttpResponse response;
    std::optional<HttpError> error;

    bool ok() const { return !error.has_value(); }
};

// What a request reports, all on the main thread, in this order: send progress (sent
// counts the body's bytes, total is the body's whole length, multipart framing included), the
// response head (status and headers, once, before any body byte), body pieces and receive
// progress, and finally exactly one completion. A callback may destroy the request's
// handle (or its owner); nothing is reported after that.
struct HttpCallbacks {
    std::function<void(uint64_t sent, uint64_t total)> onSendProgress;
    std::function<void(const HttpResponse& head)> onResponse;
    // When set, the body is handed over piece by piece and not collected in the
    // completion's response (downloads write it to a file this way).
    std::function<void(std::string_view bytes)> onData;
    std::function<void(uint64_t received, std::optional<uint64_t> expected)> onReceiveProgress;
    std::function<void(HttpCompletion completion)> onComplete;
};

// One running request of an implementation.
class HttpTransfer {
  public:
    virtual ~HttpTransfer() = default;
    virtual bool isActive() const = 0;
};

// Owns one asynchronous request. Destroying the handle, or calling cancel, stops the
// request, and none of its callbacks runs afterwards; keep it as a member of the object
// its callbacks call back.
class HttpRequestHandle {
  public:
    HttpRequestHandle() = default;
    explicit HttpRequestHandle(std::unique_ptr<HttpTransfer> transfer)
        : transfer_(std::move(transfer)) {}
    HttpRequestHandle(HttpRequestHandle&&) noexcept = default;
    HttpRequestHandle& operator=(HttpRequestHandle&&) noexcept = default;

    // Whether the request still runs (its completion has not been reported).
    bool isActive() const { return transfer_ && transfer_->isActive(); }
    void cancel() { transfer_.reset(); }

  private:
    std::unique_ptr<HttpTransfer> transfer_;
};

// The HTTP client: redirects are followed and TLS certificates are validated against the
// system's trust store.
class HttpClient {
  public:
    virtual ~HttpClient() = default;

    // Starts an asynchronous request on the main thread's loop. Callbacks never run before
    // start returns, also when the request fails at once.
    [[nodiscard]] virtual HttpRequestHandle start(HttpRequest request, HttpCallbacks callbacks) = 0;

    // Runs a request and blocks until it has ended. For worker threads only: it never
    // touches the main loop, and any number of threads may call it at once.
    virtual HttpCompletion fetchSync(const HttpRequest& request) = 0;
};

}  // namespace tessera
