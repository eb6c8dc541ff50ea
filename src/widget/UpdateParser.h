#pragma once

#include <glib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/HttpClient.h"
#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"

namespace tessera {

// The reply of an update check: "statusCode" (the HTTP status, an integer) and, for every
// element of the XML reply, each attribute under its own name and the element's text
// under the element's name; later entries replace earlier ones of the same name. The
// update check of the widget plug-in reads "statusCode", "updateFileName",
// "updateFileUrl", "fileSize" and "version", and counts the entries.
using UpdateDict = nlohmann::json;

// Sends one update check and reads its reply, asynchronously on the main thread's loop.
// Destroying the parser cancels a request on its way: its completion never runs, so an
// owner that keeps the parser as a member is never called after it has gone.
class UpdateParser {
  public:
    using Completion = std::function<void(std::optional<UpdateDict> reply)>;

    // Without an HTTP client (null) every check answers that there is no reply.
    explicit UpdateParser(HttpClient* http);
    ~UpdateParser();
    UpdateParser(const UpdateParser&) = delete;
    UpdateParser& operator=(const UpdateParser&) = delete;

    // Sends a GET to the address and hands the reply dictionary to done, once, from the
    // main loop (never before this returns). No value when the address does not start
    // with "http://", when there is no HTTP client, when the request fails or when the
    // reply has no body. A body that is not XML (or stops being XML part way) gives what
    // was read before the fault. A parser runs one check at a time.
    void initwithReqData(const std::optional<std::string>& address, Completion done);

    // Whether a check has been started and not answered yet.
    bool isRunning() const { return static_cast<bool>(done_); }

    UpdateDict queryDict = UpdateDict::object();

    // The idle time-out of the request and the largest reply read (a reply beyond it
    // counts as a failed request).
    std::chrono::milliseconds timeout = std::chrono::seconds(90);
    uint64_t maxReplySize = 1024 * 1024;

  private:
    void didComplete(HttpCompletion completion);
    // Hands the answer over. The completion may destroy this parser, so nothing of it is
    // touched afterwards.
    void answer(std::optional<UpdateDict> reply);
    void answerSoon();

    HttpClient* http_;
    Completion done_;
    HttpRequestHandle request_;
    // An answer that needs no request, given from the loop.
    OwnedSource noReply_;
};

// Reads the body of an update reply into the dictionary (which holds the status
// already): at each element start its attributes, at each element end its text (a chunk
// that is exactly a line feed and a tab is not text). "[XMLparser success]" or
// "[XMLparser failed]" goes to the console; what was read before a fault stays.
void readUpdateReply(std::string_view body, UpdateDict& dictionary);

}  // namespace tessera
