#include "plugins/data/EUExDownloaderMgr.h"

#include "util/Format.h"
#include "util/NumberText.h"

namespace tessera {

namespace {

constexpr std::string_view kCbCreateDownloader = "uexDownloaderMgr.cbCreateDownloader";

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
    fireEvent("uexDownloaderMgr.onStatus", {opId, static_cast<int32_t>(fileSize), percent, status});
}

void EUExDownloaderMgr::createDownLoaderWithOpId(const std::string& opId) {
    OpId id = OpId::fromText(opId);
    if (downObjDict.count(opId) > 0) {
        jsSuccessWithName(kCbCreateDownloader, id, DataType::Integer, kFailed);
        return;
    }
    downObjDict[opId] = std::make_unique<EUExDownload>(*this, id.value());
    jsSuccessWithName(kCbCreateDownloader, id, DataType::Integer, kSucceeded);
}

// Closing a downloader cancels its transfer: its page hears nothing more about it.
void EUExDownloaderMgr::closeDownLoaderWithOpId(const std::optional<std::string>& opId) {
    if (!opId || downObjDict.erase(*opId) == 0) {
        jsFailedWithOpId(kNoOpId, Fault(1070301));
    }
}

// Mode 1 allows continuing a temporary file an earlier download left; a downloader
// downloads once.
void EUExDownloaderMgr::downloadWithOpId(const std::optional<std::string>& opId,
                                         const std::optional<std::string>& url,
                                         const std::optional<std::string>& savePath,
                                         const std::optional<std::string>& mode) {
    auto it = opId ? downObjDict.find(*opId) : downObjDict.end();
    if (!url || url->empty() || !savePath || savePath->empty() || it == downObjDict.end()) {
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
    download.downloadWithDlUrl(
        *url, *path,
        intValue(mode.value_or(std::string())) == 1 ? DownloadResume::Allowed : DownloadResume::No);
}

}  // namespace tessera
