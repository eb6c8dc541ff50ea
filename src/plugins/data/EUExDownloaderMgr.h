#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "bridge/EUExBase.h"
#include "plugins/data/EUExDownload.h"

namespace tessera {

// The script object uexDownloaderMgr: downloads a file from an address to a path of the page's
// choosing under an operation id, reporting progress in percent through
// uexDownloaderMgr.onStatus, and continues an interrupted download when asked to.
class EUExDownloaderMgr : public EUExBase {
  public:
    // The status of onStatus.
    static constexpr int kStatusProgress = 0;
    static constexpr int kStatusFinished = 1;
    static constexpr int kStatusFailed = 2;

    explicit EUExDownloaderMgr(PageChannel& page);
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::Http};
    ~EUExDownloaderMgr() override;

    // Drops every downloader; their transfers are cancelled, their temporary files kept.
    void clean() override;

    void createDownLoaderWithOpId(const KeyedOpId& opId);
    // A missing id is reported like an unknown one.
    void closeDownLoaderWithOpId(const std::optional<KeyedOpId>& opId);
    // A missing id, address or save path (an empty address or path counts as missing) is
    // reported; a missing mode downloads without resuming.
    void downloadWithOpId(const std::optional<KeyedOpId>& opId, const Filled<std::string>& url,
                          const Filled<std::string>& savePath, std::optional<int> mode);

    // Sends uexDownloaderMgr.onStatus(id, size, percent, status); the size as a signed
    // 32-bit value.
    void uexSuccessWithOpId(int opId, int64_t fileSize, int percent, int status);

    // Operation id, as the page passed it, to its downloader.
    std::unordered_map<std::string, std::unique_ptr<EUExDownload>> downObjDict;
};

}  // namespace tessera
