#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/HttpClient.h"

namespace tessera {

class EUExDownloaderMgr;

// Whether a download may continue a temporary file an earlier one left behind.
enum class DownloadResume { No, Allowed };

// One downloader of a page: it downloads once, into a temporary file that is moved to its
// place only when the transfer is complete, and reports progress per block received.
//
// The temporary file lies in Documents/temp and is named from the whole save path, so two
// destinations with the same file name never share one, and only one transfer at a time
// may write it. A resumed transfer asks for the rest with "Range: bytes=N-" (and
// "If-Range" with the validator the file was started with) and appends only what is
// exactly that rest.
class EUExDownload {
  public:
    EUExDownload(EUExDownloaderMgr& owner, int opId);
    ~EUExDownload();
    EUExDownload(const EUExDownload&) = delete;
    EUExDownload& operator=(const EUExDownload&) = delete;

    // Starts the transfer of url to the (resolved, confined) save path.
    void downloadWithDlUrl(const std::string& url, const std::string& savePath,
                           DownloadResume resume);

    // The size the response announced (of the remaining part, for a resumed transfer).
    int64_t filesize = 0;
    // Bytes received by this transfer.
    int64_t appendFile = 0;
    int opID = 0;
    // True until the one download of this downloader starts.
    bool downFlag = true;

  private:
    enum class Outcome { Finished, NetworkFailure, Refused };

    void didReceiveResponse(const HttpResponse& head);
    void didReceiveData(std::string_view bytes);
    void didComplete(const HttpCompletion& completion);
    void end(Outcome outcome);
    void failWriting(int error);
    bool openTemporaryFile(const char* mode);
    void closeTemporaryFile();

    EUExDownloaderMgr& owner_;
    HttpRequestHandle request_;
    std::string savePath_;
    std::string tempPath_;
    // The size of the temporary file when the range was asked for (no value: no range).
    std::optional<uint64_t> rangeStart_;
    FILE* tempFile_ = nullptr;
    bool holdsTemporaryFile_ = false;
    // A 416 that confirms the temporary file already holds the whole resource.
    bool alreadyComplete_ = false;
    bool ended_ = false;
};

// The temporary file of a save path (in the folder given), named from the whole path.
std::string downloadTemporaryPath(const std::string& temporaryFolder, const std::string& savePath);

}  // namespace tessera
