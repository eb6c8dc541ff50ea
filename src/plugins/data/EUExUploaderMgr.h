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

    // A missing address is reported like one that is no web address.
    void createUploaderWithOpId(const KeyedOpId& opId,
                                const std::optional<std::string>& targetAddress);
    void closeUploaderWithOpId(const KeyedOpId& opId);
    // Every argument is required: a command short of one uploads nothing. The photo is
    // shrunk when compress is 1. A photo-library address ("assets-library://NAME") names
    // the picture NAME of the library folder, sent as it is under the file name
    // MM_dd_HH_mm_ss.jpg of the local time, as image/jpeg.
    void uploadFileWithOpId(const KeyedOpId& opId, const std::string& filePath,
                            const std::string& name, int isCompress);

    // The regular file inside the photo library an "assets-library" address names; no
    // value without a library or for a name that leads out of it.
    static std::optional<std::string> libraryPicture(const std::string& address);

    // Sends uexUploaderMgr.onStatus(id, size, percent, text, status); the size as a signed
    // 32-bit value, a missing text as (null).
    void uexOnUpLoadWithOpId(const std::string& opId, int64_t fileSize, int percent,
                             const std::optional<std::string>& serverPath, int status);

    // Operation id, as the page passed it, to its uploader.
    std::unordered_map<std::string, std::unique_ptr<EUExFormFile>> formDict;
};

}  // namespace tessera
