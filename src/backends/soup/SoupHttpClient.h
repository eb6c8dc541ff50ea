#pragma once

#include <libsoup/soup.h>

#include <string>

#include "platform/HttpClient.h"
#include "util/GLibPtr.h"

namespace tessera::soup {

// The HTTP client on libsoup 3. Asynchronous requests share one session on the thread
// default main context of the thread that made the client (the main thread); each
// synchronous request makes a session of its own on the calling worker thread, so
// workers never share a session with the main loop or with each other.
class SoupHttpClient final : public HttpClient {
  public:
    explicit SoupHttpClient(std::string userAgent = "Tessera");
    ~SoupHttpClient() override;
    SoupHttpClient(const SoupHttpClient&) = delete;
    SoupHttpClient& operator=(const SoupHttpClient&) = delete;

    HttpRequestHandle start(HttpRequest request, HttpCallbacks callbacks) override;
    HttpCompletion fetchSync(const HttpRequest& request) override;

  private:
    std::string userAgent_;
    GRefPtr<SoupSession> session_;
};

}  // namespace tessera::soup
