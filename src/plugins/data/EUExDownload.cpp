#include "plugins/data/EUExDownload.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "platform/Platform.h"
#include "plugins/data/EUExDownloaderMgr.h"
#include "plugins/data/File.h"
#include "util/AppEnvironment.h"
#include "util/ContentRange.h"
#include "util/GLibPtr.h"
#include "util/Log.h"

namespace tessera {

namespace {

// The temporary files being written by a transfer right now, across all pages (all run on
// the main thread).
std::set<std::string>& busyTemporaryFiles() {
    static std::set<std::string> files;
    return files;
}

std::optional<uint64_t> sizeOf(const std::string& path) {
    GStatBuf info;
    if (g_stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(info.st_size);
}

// The validator a temporary file was started with lives beside it.
std::string validatorPath(const std::string& tempPath) {
    return tempPath + ".validator";
}

std::optional<std::string> readValidator(const std::string& tempPath) {
    GUniqueString text;
    char* contents = nullptr;
    if (!g_file_get_contents(validatorPath(tempPath).c_str(), &contents, nullptr, nullptr)) {
        return std::nullopt;
    }
    text.reset(contents);
    std::string value = text.get();
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

// A strong ETag, else Last-Modified: what If-Range may carry (weak tags may not).
std::optional<std::string> validatorOf(const HttpResponse& head) {
    if (auto etag = head.header("ETag"); etag && !etag->starts_with("W/")) {
        return etag;
    }
    return head.header("Last-Modified");
}

bool moveIntoPlace(const std::string& from, const std::string& to) {
    if (g_rename(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    // Another file system: copy, then remove the temporary file.
    GRefPtr<GFile> source = adoptGRef(g_file_new_for_path(from.c_str()));
    GRefPtr<GFile> target = adoptGRef(g_file_new_for_path(to.c_str()));
    if (!g_file_move(source.get(), target.get(), G_FILE_COPY_OVERWRITE, nullptr, nullptr, nullptr,
                     nullptr)) {
        return false;
    }
    return true;
}

}  // namespace

std::string downloadTemporaryPath(const std::string& temporaryFolder, const std::string& savePath) {
    GUniqueString digest(g_compute_checksum_for_string(G_CHECKSUM_SHA256, savePath.c_str(),
                                                       static_cast<gssize>(savePath.size())));
    size_t slash = savePath.find_last_of('/');
    std::string name = slash == std::string::npos ? savePath : savePath.substr(slash + 1);
    // The digest keeps destinations apart; the name helps a person who looks in the folder.
    return temporaryFolder + "/" + std::string(digest.get(), 16) + "-" + name + ".temp";
}

EUExDownload::EUExDownload(EUExDownloaderMgr& owner, int opId) : opID(opId), owner_(owner) {}

EUExDownload::~EUExDownload() {
    // Closing a downloader cancels its transfer; the temporary file stays for a resume.
    request_.cancel();
    closeTemporaryFile();
    if (holdsTemporaryFile_) {
        busyTemporaryFiles().erase(tempPath_);
    }
}

void EUExDownload::downloadWithDlUrl(const std::string& url, const std::string& savePath,
                                     DownloadResume resume) {
    std::string folder = AppEnvironment::current().documentsPath() + "/temp";
    savePath_ = savePath;
    tempPath_ = downloadTemporaryPath(folder, savePath);
    if (!File::createDir(folder) || !File::createDir(parentFolderOf(savePath))) {
        consoleLog("uexDownloaderMgr.download: the folders of the download cannot be made");
        end(Outcome::Refused);
        return;
    }
    if (busyTemporaryFiles().count(tempPath_) > 0) {
        consoleLog("uexDownloaderMgr.download: another transfer is writing that file");
        end(Outcome::Refused);
        return;
    }
    busyTemporaryFiles().insert(tempPath_);
    holdsTemporaryFile_ = true;

    HttpRequest request;
    request.url = url;
    // Sizes and ranges must mean bytes on disk, so no content coding is asked for, and a
    // server that sends one anyway has its bytes written as they came.
    request.headers.emplace_back("Accept-Encoding", "identity");
    request.decodeContent = false;
    if (resume == DownloadResume::Allowed) {
        std::optional<uint64_t> present = sizeOf(tempPath_);
        if (present && *present > 0) {
            rangeStart_ = *present;
            request.headers.emplace_back("Range", "bytes=" + std::to_string(*present) + "-");
            if (std::optional<std::string> validator = readValidator(tempPath_)) {
                request.headers.emplace_back("If-Range", *validator);
            }
        }
    }
    HttpClient* http = platform().http;
    if (!http) {
        end(Outcome::Refused);
        return;
    }
    HttpCallbacks callbacks;
    callbacks.onResponse = [this](const HttpResponse& head) { didReceiveResponse(head); };
    callbacks.onData = [this](std::string_view bytes) { didReceiveData(bytes); };
    callbacks.onComplete = [this](HttpCompletion completion) { didComplete(completion); };
    request_ = http->start(std::move(request), std::move(callbacks));
}

bool EUExDownload::openTemporaryFile(const char* mode) {
    tempFile_ = g_fopen(tempPath_.c_str(), mode);
    if (!tempFile_) {
        consoleLog("uexDownloaderMgr: the temporary file cannot be written");
    }
    return tempFile_ != nullptr;
}

void EUExDownload::closeTemporaryFile() {
    if (tempFile_) {
        fclose(tempFile_);
        tempFile_ = nullptr;
    }
}

// Decides from the status what the body is: the rest of the temporary file (a 206 that
// starts exactly where the file ends), the whole resource (any other 2xx: the file starts
// again), proof the file is already whole (a 416 for exactly its size), or a failure.
void EUExDownload::didReceiveResponse(const HttpResponse& head) {
    filesize = head.expectedLength ? static_cast<int64_t>(*head.expectedLength) : 0;
    if (head.status == 206) {
        std::optional<std::string> header = head.header("Content-Range");
        std::optional<ContentRange> range = header ? parseContentRange(*header) : std::nullopt;
        if (!rangeStart_ || !range || !range->first || *range->first != *rangeStart_) {
            consoleLog("uexDownloaderMgr: the server sent a part the file does not continue with");
            g_remove(tempPath_.c_str());
            g_remove(validatorPath(tempPath_).c_str());
            end(Outcome::Refused);
            return;
        }
        if (!openTemporaryFile("ab")) {
            end(Outcome::Refused);
        }
        return;
    }
    if (head.status == 416 && rangeStart_) {
        std::optional<std::string> header = head.header("Content-Range");
        std::optional<ContentRange> range = header ? parseContentRange(*header) : std::nullopt;
        if (range && !range->first && range->completeLength == *rangeStart_) {
            alreadyComplete_ = true;
            return;
        }
    }
    if (head.status < 200 || head.status > 299) {
        consoleLog("uexDownloaderMgr: the server answered with status " +
                   std::to_string(head.status));
        g_remove(tempPath_.c_str());
        g_remove(validatorPath(tempPath_).c_str());
        end(Outcome::Refused);
        return;
    }
    // The whole resource: the file starts again, and remembers what it was started with.
    if (!openTemporaryFile("wb")) {
        end(Outcome::Refused);
        return;
    }
    std::optional<std::string> validator = validatorOf(head);
    if (validator) {
        g_file_set_contents(validatorPath(tempPath_).c_str(), validator->c_str(), -1, nullptr);
    } else {
        g_remove(validatorPath(tempPath_).c_str());
    }
}

void EUExDownload::didReceiveData(std::string_view bytes) {
    if (alreadyComplete_ || ended_) {
        return;  // the body of a 416 is no part of the file
    }
    if (!tempFile_ || fwrite(bytes.data(), 1, bytes.size(), tempFile_) != bytes.size()) {
        failWriting(errno);
        return;
    }
    appendFile += static_cast<int64_t>(bytes.size());
    int percent =
        filesize > 0 ? static_cast<int>(std::min<int64_t>(100, 100 * appendFile / filesize)) : 0;
    owner_.uexSuccessWithOpId(opID, filesize, percent, EUExDownloaderMgr::kStatusProgress);
}

void EUExDownload::didComplete(const HttpCompletion& completion) {
    if (ended_) {
        return;
    }
    if (!completion.ok()) {
        consoleLog("uexDownloaderMgr: the transfer failed: " + completion.error->message);
        end(Outcome::NetworkFailure);
        return;
    }
    if (alreadyComplete_) {
        filesize = static_cast<int64_t>(*rangeStart_);
    } else if (!tempFile_ || fflush(tempFile_) != 0) {
        failWriting(errno);
        return;
    }
    closeTemporaryFile();
    if (!moveIntoPlace(tempPath_, savePath_)) {
        consoleLog("uexDownloaderMgr: the file cannot be moved to its place");
        end(Outcome::Refused);
        return;
    }
    g_remove(validatorPath(tempPath_).c_str());
    end(Outcome::Finished);
}

// A part that could not be written for want of space goes: it would only fill the disk
// and make the next download fail too. Other write faults keep it for a resume.
void EUExDownload::failWriting(int error) {
    closeTemporaryFile();
    if (error == ENOSPC || error == EDQUOT) {
        consoleLog(std::string("uexDownloaderMgr: the download stopped: ") + g_strerror(error) +
                   "; its part is removed");
        g_remove(tempPath_.c_str());
        g_remove(validatorPath(tempPath_).c_str());
    } else {
        consoleLog(std::string("uexDownloaderMgr: the temporary file cannot be written: ") +
                   (error ? g_strerror(error) : "it is not open"));
    }
    end(Outcome::Refused);
}

// Reports the end once. A network failure keeps the temporary file for a resume; the
// destination is only ever touched by a finished transfer.
void EUExDownload::end(Outcome outcome) {
    if (ended_) {
        return;
    }
    ended_ = true;
    closeTemporaryFile();
    if (holdsTemporaryFile_) {
        busyTemporaryFiles().erase(tempPath_);
        holdsTemporaryFile_ = false;
    }
    // The request may still be running (a refused reply): it must not report again.
    HttpRequestHandle finished = std::move(request_);
    if (outcome == Outcome::Finished) {
        owner_.uexSuccessWithOpId(opID, filesize, 100, EUExDownloaderMgr::kStatusFinished);
    } else {
        owner_.uexSuccessWithOpId(opID, 0, 0, EUExDownloaderMgr::kStatusFailed);
    }
}

}  // namespace tessera
