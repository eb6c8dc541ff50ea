#pragma once

#include <libsoup/soup.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "util/GLibPtr.h"
#include "util/Result.h"

namespace tessera::soup {

// How the development server misbehaves, for trying out a client's failure handling.
enum class ServerFailure {
    None,             // answer normally
    Refuse,           // stop listening: connections are refused
    Status500,        // HTTP 500 with a small XML body
    Slow,             // answer normally, but only after the slow delay
    NotXml,           // HTTP 200 with a plain-text body
    NotUtf8,          // HTTP 200 with a body that is not UTF-8
    Empty,            // HTTP 200 with an empty body
    Huge,             // HTTP 200 with a 10 MiB body
    CloseConnection,  // close the connection without answering
};

// Parses the names used on the command line ("none", "refuse", "500", "slow", "not-xml",
// "not-utf8", "empty", "huge", "close").
std::optional<ServerFailure> serverFailureFromName(const std::string& name);
const char* serverFailureName(ServerFailure failure);

// An update the server offers for one appId.
struct UpdateOffer {
    std::string version;
    std::string fileName;
    std::string fileUrl;
    std::string fileSize;
};

// One request the server received (also those it answered with a failure).
struct ServerRequestRecord {
    std::string path;
    // The query as sent, still percent-encoded.
    std::string rawQuery;
    // The query values, decoded.
    std::map<std::string, std::string> query;
};

// A platform server for development and tests, on libsoup's SoupServer. It speaks the
// three request forms of the platform server and answers them with XML:
//
//   /mobile/wg-reg.wg?ver=&screenSize=&imei=          <reply tesseraId="T000001"/>
//   /mobile/soft-reg.wg?tesseraId=&appId=&channelCode=&ver=&imei=&md5Code=
//                                                    <reply widgetId="W000001"/>
//   /mobile/soft-startup-report.wg?widgetId=           <reply status="ok"/>
//
// and an update check at /update?appId=&ver=&platform= (see setUpdate). A widget
// registration gets the same widget id for the same appId every time. When the digest
// texts are given, the md5Code of a widget registration is checked and a wrong one is
// answered with HTTP 403.
//
// The server runs on the thread-default main context of the thread that starts it and
// listens on one address (loopback unless told otherwise).
class DevPlatformServer {
  public:
    struct Options {
        std::string host = "127.0.0.1";
        // 0 picks a free port.
        uint16_t port = 0;
        std::optional<std::array<std::string, 4>> digestTexts;
        std::chrono::milliseconds slowDelay = std::chrono::seconds(5);
    };

    static Result<std::unique_ptr<DevPlatformServer>> start(Options options);
    ~DevPlatformServer();
    DevPlatformServer(const DevPlatformServer&) = delete;
    DevPlatformServer& operator=(const DevPlatformServer&) = delete;

    uint16_t port() const { return port_; }
    // "http://HOST:PORT", the value of the platform server address setting.
    std::string address() const;

    // Misbehaves from now on: for the next `count` requests, or until changed when count
    // is negative. Refuse stops listening at once and ignores the count.
    void setFailure(ServerFailure failure, int count = -1);
    ServerFailure failure() const { return failure_; }
    void setSlowDelay(std::chrono::milliseconds delay) { options_.slowDelay = delay; }

    // The installation id handed out by the next installation registrations (instead of
    // T000001, T000002, ...).
    void setTesseraId(std::string id) { fixedTesseraId_ = std::move(id); }
    // Offers an update for the appId: any version other than the offered one gets it.
    // The update check of an appId without an offer (or with the offered version) is
    // answered with the plain text "no update", which the client reads as "no update".
    void setUpdate(const std::string& appId, UpdateOffer offer);

    // Answers every request for exactly this path with the given status and body instead
    // of the normal answer (to try out how a client reads unusual replies).
    void setReply(const std::string& path, int status, std::string body,
                  std::string contentType = "text/xml; charset=utf-8");

    const std::vector<ServerRequestRecord>& requests() const { return requests_; }
    size_t countRequests(const std::string& path) const;

    // Receives one line per request (what was asked and what was answered). Values that
    // could identify a device are shown as they arrive; the server knows no secrets.
    std::function<void(const std::string& line)> log;

  private:
    explicit DevPlatformServer(Options options);
    Status listen();
    void handle(SoupServerMessage* message, const char* path, GHashTable* query);
    void answer(SoupServerMessage* message, const std::string& path,
                const std::map<std::string, std::string>& query);
    void reply(SoupServerMessage* message, int status, const std::string& contentType,
               std::string body, const std::string& summary);
    std::string nextId(char prefix, uint64_t& counter);

    struct PausedReply;

    Options options_;
    GRefPtr<SoupServer> server_;
    uint16_t port_ = 0;
    ServerFailure failure_ = ServerFailure::None;
    int failuresLeft_ = -1;
    std::optional<std::string> fixedTesseraId_;
    uint64_t tesseraCounter_ = 0;
    uint64_t widgetCounter_ = 0;
    std::map<std::string, std::string> widgetIds_;
    std::map<std::string, UpdateOffer> updates_;
    struct CannedReply {
        int status = 200;
        std::string body;
        std::string contentType;
    };
    std::map<std::string, CannedReply> cannedReplies_;
    std::vector<ServerRequestRecord> requests_;
    std::vector<std::unique_ptr<PausedReply>> paused_;
};

}  // namespace tessera::soup
