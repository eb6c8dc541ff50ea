#include "plugins/data/EUExXmlHttp.h"

#include <glib.h>

#include <algorithm>

#include "platform/Platform.h"
#include "plugins/data/EUExXmlHttpMgr.h"
#include "util/AppEnvironment.h"
#include "util/BUtility.h"
#include "util/GLibPtr.h"
#include "util/Log.h"

namespace tessera {

namespace {

constexpr int kDefaultTimeOut = 20000;

bool sameWord(const std::string& text, const char* word) {
    return g_ascii_strcasecmp(text.c_str(), word) == 0;
}

// Escapes all but the unreserved characters of a URI, so separators inside a value cannot split
// the form: "a b&c" becomes "a%20b%26c". A space is written as %20, not as a plus sign.
std::string formEncode(const std::string& text) {
    GUniqueString escaped(g_uri_escape_string(text.c_str(), nullptr, FALSE));
    return escaped.get();
}

// "/a/b.txt" gives "b.txt"; a path without a slash is returned whole.
std::string lastPathComponent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

EUExXmlHttp::EUExXmlHttp(EUExXmlHttpMgr& owner, std::string opId, std::string method,
                         std::string url, int timeOut)
    : httpMethod(std::move(method)),
      httpID(std::move(opId)),
      urlString(std::move(url)),
      timeOutMilliseconds(timeOut == 0 ? kDefaultTimeOut : timeOut),
      owner_(owner) {}

bool EUExXmlHttp::isGet() const {
    return sameWord(httpMethod, "get");
}

bool EUExXmlHttp::isPost() const {
    return sameWord(httpMethod, "post");
}

// The page's milliseconds become whole seconds, truncated: 1500 gives 1 s. A time-out
// that comes to 0 s (under 1000 ms, or negative) would fail every request before it could
// connect, so it means the default of 20 s, as a time-out of 0 does.
std::chrono::milliseconds EUExXmlHttp::timeout() const {
    int seconds = timeOutMilliseconds / 1000;
    if (seconds <= 0) {
        seconds = kDefaultTimeOut / 1000;
    }
    return std::chrono::seconds(seconds);
}

// A replaced field keeps its first position: setting a=1, b=2, a=3 sends a=3&b=2.
void EUExXmlHttp::setField(const std::string& name, const std::string& value) {
    auto same = std::find_if(fields_.begin(), fields_.end(),
                             [&](const auto& field) { return field.first == name; });
    if (same != fields_.end()) {
        same->second = value;
    } else {
        fields_.emplace_back(name, value);
    }
}

void EUExXmlHttp::setFile(const std::string& name, const std::string& path) {
    HttpFormFile file{name, path, lastPathComponent(path), {}};
    auto same = std::find_if(files_.begin(), files_.end(),
                             [&](const HttpFormFile& part) { return part.name == name; });
    if (same != files_.end()) {
        *same = std::move(file);
    } else {
        files_.push_back(std::move(file));
    }
}

void EUExXmlHttp::send() {
    if (!isSending) {
        return;
    }
    // Cleared before anything can fail, so a request that ends in an error is used up too and
    // cannot be sent again.
    isSending = false;
    HttpRequest request;
    request.url = urlString;
    request.timeout = timeout();
    if (isGet()) {
        request.method = HttpMethod::Get;
    } else if (files_.empty()) {
        // Methods other than "get" arrive here, so one opened as "put" also goes out as a POST.
        request.method = HttpMethod::Post;
        request.contentType = "application/x-www-form-urlencoded; charset=utf-8";
        for (const auto& [name, value] : fields_) {
            // The body is empty only before the first field, because each field adds at least its
            // "=" sign.
            if (!request.body.empty()) {
                request.body += '&';
            }
            request.body += formEncode(name) + "=" + formEncode(value);
        }
    } else {
        request.method = HttpMethod::Post;
        request.multipartForm = HttpMultipartForm{fields_, files_};
    }
    start(std::move(request));
}

void EUExXmlHttp::sendText(const std::string& text) {
    // The raw text is the request's one send: a send that follows does nothing, so the
    // server never sees the request twice.
    if (!isSending) {
        return;
    }
    isSending = false;
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = urlString;
    request.timeout = timeout();
    // Fields and files collected earlier are left out, and no content type is set on this request.
    request.body = text;
    start(std::move(request));
}

void EUExXmlHttp::start(HttpRequest request) {
    HttpClient* http = platform().http;
    if (!http) {
        owner_.uexOnHttpMgrWithOpId(httpID, EUExXmlHttpMgr::kStatusFailed, "");
        return;
    }
    // The body is gathered for the page in one piece, so it has a ceiling; a coded body
    // counts with its decoded size.
    request.maxBodySize = AppEnvironment::current().settings().xmlHttpMaxReplyBytes();
    HttpCallbacks callbacks;
    callbacks.onComplete = [this](HttpCompletion completion) {
        if (!completion.ok()) {
            consoleLog("uexXmlHttpMgr: request " + httpID +
                       " failed: " + completion.error->message);
            owner_.uexOnHttpMgrWithOpId(httpID, EUExXmlHttpMgr::kStatusFailed, "");
            return;
        }
        // Any HTTP status is an answer: an error page arrives like any other body.
        owner_.uexOnHttpMgrWithOpId(httpID, EUExXmlHttpMgr::kStatusFinished,
                                    BUtility::getTransferredString(completion.response.body));
    };
    connection_ = http->start(std::move(request), std::move(callbacks));
}

}  // namespace tessera
