#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/HttpClient.h"

namespace tessera {

class EUExXmlHttpMgr;

// One request a page opened under an operation id: its method, address and time-out, the
// form fields and files it collects, and its one send. The request in flight belongs to
// the object: dropping the object cancels it, and nothing is reported afterwards.
class EUExXmlHttp {
  public:
    // The time-out is in milliseconds; 0 means the default of 20 s.
    EUExXmlHttp(EUExXmlHttpMgr& owner, std::string opId, std::string method, std::string url,
                int timeOut);
    EUExXmlHttp(const EUExXmlHttp&) = delete;
    EUExXmlHttp& operator=(const EUExXmlHttp&) = delete;

    // The method as the page gave it compares without letter case: "get" is a GET, and
    // everything else goes out as a form POST.
    bool isGet() const;
    // Only requests opened as "post" take post data.
    bool isPost() const;
    // Whether the request may still be sent (its one send has not happened).
    bool canSend() const { return isSending; }

    // A text field; a second value under a name replaces the first.
    void setField(const std::string& name, const std::string& value);
    // A file part (the file's last path component is its file name); a second file under a
    // name replaces the first.
    void setFile(const std::string& name, const std::string& path);

    // Sends the request: a GET, or a POST of the form (URL-encoded with text fields only,
    // multipart/form-data with files). Nothing happens after the first send.
    void send();
    // Sends the text as the raw body of a POST; this is the request's one send.
    void sendText(const std::string& text);

    // The idle time-out of the request.
    std::chrono::milliseconds timeout() const;

    std::string httpMethod;
    std::string httpID;
    std::string urlString;
    // The time-out in milliseconds, 20000 when the page gave 0 or no number.
    int timeOutMilliseconds;
    // True from open until the request is sent.
    bool isSending = true;

  private:
    void start(HttpRequest request);

    EUExXmlHttpMgr& owner_;
    std::vector<std::pair<std::string, std::string>> fields_;
    std::vector<HttpFormFile> files_;
    HttpRequestHandle connection_;
};

}  // namespace tessera
