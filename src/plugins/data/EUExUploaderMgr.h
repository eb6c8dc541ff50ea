#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "bridge/EUExBase.h"
#include "plugins/data/EUExFormFile.h"

namespace tessera {

// The script object uexUploaderMgr: uploads one file per uploader as a multipart form post to
// an http:// or https:// address, optionally shrinking a photo first, and reports progress and
// the server's answer through uexUploaderMgr.onStatus. The file is streamed from disk.
class EUExUploaderMgr : public EUExBase {
  public:
    // The status of onStatus.
    static constexpr int kStatusProgress = 0;
    static constexpr int kStatusFinished = 1;
    static constexpr int kStatusFailed = 2;

    explicit EUExUploaderMgr(PageChannel& page);
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::Http};
    ~EUExUploaderMgr() override;

    // Drops every uploader; their requests are cancelled.
    void clean() override;

    void createUploaderWithOpId(const std::string& opId,
                                const std::optional<std::string>& targetAddress);
    void closeUploaderWithOpId(const std::string& opId);
    void uploadFileWithOpId(const std::optional<std::string>& opId,
                            const std::optional<std::string>& filePath,
                            const std::optional<std::string>& name,
                            const std::optional<std::string>& isCompress);

    // Sends uexUploaderMgr.onStatus(id, size, percent, text, status); the size as a signed
    // 32-bit value, a missing text as (null).
    void uexOnUpLoadWithOpId(const std::string& opId, int64_t fileSize, int percent,
                             const std::optional<std::string>& serverPath, int status);

    // Operation id, as the page passed it, to its uploader.
    std::unordered_map<std::string, std::unique_ptr<EUExFormFile>> formDict;
};

}  // namespace tessera
