#include "plugins/data/EUExDownloaderMgr.h"

#include <algorithm>
#include <cstdint>

#include "util/Format.h"

namespace tessera {

namespace {

constexpr std::string_view kCbCreateDownloader = "uexDownloaderMgr.cbCreateDownloader";

// The event's size is a 32-bit field: sizes from 2 GiB on stand as its largest value (the
// percent is counted on the whole size), as file sizes do in uexFileMgr.
int32_t sizeField(int64_t size) {
    return static_cast<int32_t>(std::clamp<int64_t>(size, 0, INT32_MAX));
}

}  // namespace

const MethodTable EUExDownloaderMgr::kMethods = MethodTable::of<EUExDownloaderMgr>({
    {"createDownloader", 0, &EUExDownloaderMgr::createDownLoaderWithOpId},
    {"closeDownloader", 1, &EUExDownloaderMgr::closeDownLoaderWithOpId},
    {"download", 2, &EUExDownloaderMgr::downloadWithOpId},
});

EUExDownloaderMgr::EUExDownloaderMgr(PageChannel& page) : EUExBase(page, kMethods) {}

EUExDownloaderMgr::~EUExDownloaderMgr() = default;

void EUExDownloaderMgr::clean() {
    downObjDict.clear();
}

void EUExDownloaderMgr::uexSuccessWithOpId(int opId, int64_t fileSize, int percent, int status) {
    fireEvent("uexDownloaderMgr.onStatus", {opId, sizeField(fileSize), percent, status});
}

void EUExDownloaderMgr::createDownLoaderWithOpId(const KeyedOpId& opId) {
    if (downObjDict.count(opId.key) > 0) {
        jsSuccessWithName(kCbCreateDownloader, opId.id, DataType::Integer, kFailed);
        return;
    }
    downObjDict[opId.key] = std::make_unique<EUExDownload>(*this, opId.id.value());
    jsSuccessWithName(kCbCreateDownloader, opId.id, DataType::Integer, kSucceeded);
}

// Closing a downloader cancels its transfer: its page hears nothing more about it.
void EUExDownloaderMgr::closeDownLoaderWithOpId(const std::optional<KeyedOpId>& opId) {
    if (!opId || downObjDict.erase(opId->key) == 0) {
        jsFailedWithOpId(kNoOpId, Fault(1070301));
    }
}

// Mode 1 allows continuing a temporary file an earlier download left; a downloader
// downloads once.
void EUExDownloaderMgr::downloadWithOpId(const std::optional<KeyedOpId>& opId,
                                         const Filled<std::string>& url,
                                         const Filled<std::string>& savePath,
                                         std::optional<int> mode) {
    auto it = opId ? downObjDict.find(opId->key) : downObjDict.end();
    if (!url || !savePath || it == downObjDict.end()) {
        jsFailedWithOpId(kNoOpId, Fault(1070201));
        return;
    }
    EUExDownload& download = *it->second;
    if (!download.downFlag) {
        return;
    }
    download.downFlag = false;
    std::optional<std::string> path =
        confinedFilePath(*savePath, FileAccess::ReadWrite, "uexDownloaderMgr.download");
    if (!path) {
        uexSuccessWithOpId(download.opID, 0, 0, kStatusFailed);
        return;
    }
    download.downloadWithDlUrl(*url, *path,
                               mode == 1 ? DownloadResume::Allowed : DownloadResume::No);
}

}  // namespace tessera
