#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/HttpClient.h"

namespace tessera {

// The reply of an update check: "statusCode" (the HTTP status, an integer) and, for every
// element of the XML reply, each attribute under its own name and the element's text
// under the element's name; later entries replace earlier ones of the same name. The
// update check of the widget plug-in reads "statusCode", "updateFileName",
// "updateFileUrl", "fileSize" and "version", and counts the entries.
using UpdateDict = nlohmann::json;

// Sends an update check and reads its reply. It blocks until the reply has been read, so
// it runs on a worker thread; it keeps no state beyond its own dictionary.
class UpdateParser {
  public:
    explicit UpdateParser(HttpClient& http);

    // The reply dictionary, or no value when the address does not start with "http://",
    // when the request fails or when the reply has no body. A body that is not XML (or
    // stops being XML part way) gives what was read before the fault.
    std::optional<UpdateDict> initwithReqData(const std::optional<std::string>& address);

    UpdateDict queryDict = UpdateDict::object();

    // The idle time-out of the request and the largest reply read (a reply beyond it
    // counts as a failed request).
    std::chrono::milliseconds timeout = std::chrono::seconds(90);
    uint64_t maxReplySize = 1024 * 1024;

  private:
    HttpClient& http_;
};

}  // namespace tessera
