#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

namespace tessera::testing {

// An HTTP client that answers every request with the same reply, without a network: the
// reply is handed over from the default GLib main context (never before start returns),
// as a real client's is, with the request's size limit applied. Fuzz targets feed
// hostile replies to the readers of server answers with it.
class CannedHttpClient final : public HttpClient {
  public:
    CannedHttpClient();
    ~CannedHttpClient() override;
    CannedHttpClient(const CannedHttpClient&) = delete;
    CannedHttpClient& operator=(const CannedHttpClient&) = delete;

    // The reply every later request gets.
    void setReply(int status, std::string body);

    HttpRequestHandle start(HttpRequest request, HttpCallbacks callbacks) override;
    HttpCompletion fetchSync(const HttpRequest& request) override;

    // The addresses asked for, in order.
    const std::vector<std::string>& requestedUrls() const { return urls_; }
    // Requests started whose reply has not been handed over nor cancelled.
    size_t pending() const;

  private:
    struct Exchange;
    HttpCompletion completionFor(const HttpRequest& request) const;

    int status_ = 200;
    std::string body_;
    std::vector<std::string> urls_;
    std::shared_ptr<std::vector<std::weak_ptr<Exchange>>> exchanges_;
};

}  // namespace tessera::testing
