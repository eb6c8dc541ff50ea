#include "plugins/data/EUExFormFile.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>

#include "platform/Platform.h"
#include "plugins/data/EUExUploaderMgr.h"
#include "plugins/data/File.h"
#include "util/AppEnvironment.h"
#include "util/GLibPtr.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

constexpr double kPhotoQuality = 0.5;
constexpr uint64_t kProgressBlock = 256 * 1024;

std::string lastPathComponent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isPhotoName(const std::string& lowerName) {
    return lowerName.ends_with("png") || lowerName.ends_with("jpg") || lowerName.ends_with("jpeg");
}

std::string imgtempFolder() {
    return AppEnvironment::current().documentsPath() + "/imgtemp";
}

}  // namespace

ImageSize uploadPhotoSize(ImageSize source) {
    int64_t w = source.width;
    int64_t h = source.height;
    if (w <= 0 || h <= 0) {
        return source;
    }
    if (h >= 960 || w == 640) {
        return ImageSize{static_cast<int>(std::max<int64_t>(1, w * 960 / h)), 960};
    }
    if (w < 640) {
        return source;
    }
    return ImageSize{640, static_cast<int>(std::max<int64_t>(1, h * 640 / w))};
}

EUExFormFile::EUExFormFile(EUExUploaderMgr& owner, std::string opId, std::string address)
    : targetAddress(std::move(address)), opid(std::move(opId)), owner_(owner) {}

EUExFormFile::~EUExFormFile() {
    // Closing an uploader cancels its request; its copy goes with it.
    request_.cancel();
    removeShrunkCopy();
}

std::string EUExFormFile::shrinkPhoto(const std::string& path, const std::string& lowerName) {
    ImageCodec* images = platform().images;
    if (!images) {
        return {};
    }
    std::optional<ImageSize> size = images->imageSize(path);
    if (!size) {
        return {};
    }
    if (!File::createDir(imgtempFolder())) {
        return {};
    }
    // Each upload has a folder of its own, so two sources of the same name never meet and
    // the end of one upload removes nothing of another.
    std::string pattern = imgtempFolder() + "/upload-XXXXXX";
    GUniqueString folder(g_mkdtemp(g_strdup(pattern.c_str())));
    if (!folder) {
        return {};
    }
    copyFolder_ = folder.get();
    std::string copy = copyFolder_ + "/" + lowerName;
    Status written = images->writeScaledJpeg(path, uploadPhotoSize(*size), kPhotoQuality, copy);
    if (!written) {
        consoleLog("uexUploaderMgr.uploadFile: the photo is sent as it is: " + written.error());
        removeShrunkCopy();
        return {};
    }
    return copy;
}

void EUExFormFile::removeShrunkCopy() {
    if (copyFolder_.empty()) {
        return;
    }
    File::removeFile(copyFolder_);
    copyFolder_.clear();
    // The shared folder goes when the last upload that used it has ended.
    g_rmdir(imgtempFolder().c_str());
}

void EUExFormFile::report(int64_t size, int percent, const std::string& text, int status) {
    owner_.uexOnUpLoadWithOpId(opid, size, percent, text, status);
}

void EUExFormFile::upload(const std::string& path, const std::string& name, bool compress) {
    if (!isUploading) {
        return;
    }
    isUploading = false;
    std::string fileName = lastPathComponent(path);
    GUniqueString lower(g_utf8_strdown(fileName.c_str(), -1));
    std::string lowerName = lower ? lower.get() : fileName;

    filePath = path;
    if (compress && isPhotoName(lowerName) && File::fileisDirectoy(path) == 0) {
        std::string copy = shrinkPhoto(path, lowerName);
        if (!copy.empty()) {
            // A PNG goes as JPEG data under its lower-cased .png name.
            filePath = copy;
            fileName = lowerName;
        }
    }
    if (!File::fileIsExist(filePath) || File::fileisDirectoy(filePath) != 0) {
        owner_.jsFailedWithOpId(kNoOpId, Fault(1200202));
        return;
    }
    send(name, fileName, {});
}

void EUExFormFile::uploadLibraryItem(const std::string& path, const std::string& name,
                                     const std::string& sentName, const std::string& contentType) {
    if (!isUploading) {
        return;
    }
    isUploading = false;
    filePath = path;
    send(name, sentName, contentType);
}

void EUExFormFile::send(const std::string& name, const std::string& fileName,
                        const std::string& contentType) {
    GStatBuf info;
    filesize = g_stat(filePath.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
    upldsize = 0;

    HttpClient* http = platform().http;
    if (!http) {
        report(0, 0, "", EUExUploaderMgr::kStatusFailed);
        return;
    }
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = targetAddress;
    request.multipartForm =
        HttpMultipartForm{{}, {HttpFormFile{name, filePath, fileName, contentType}}};
    // The server's answer reaches the page as the bytes it sent.
    request.decodeContent = false;
    HttpCallbacks callbacks;
    // The client writes the body in pieces of 8 KiB; the page hears of each block of
    // kProgressBlock bytes and of the last one, the size of a download's reads. Each event
    // is a statement the page evaluates: one per 8 KiB, or even per 64 KiB, held a fast
    // upload back to well under what curl does on the same line.
    callbacks.onSendProgress = [this, reported = uint64_t{0}](uint64_t sent,
                                                              uint64_t total) mutable {
        upldsize = static_cast<int64_t>(sent);
        if (sent < total && sent - reported < kProgressBlock) {
            return;
        }
        reported = sent;
        int64_t percent = filesize > 0 ? std::min<int64_t>(100, 100 * upldsize / filesize) : 100;
        report(filesize, static_cast<int>(percent), "", EUExUploaderMgr::kStatusProgress);
    };
    callbacks.onComplete = [this](HttpCompletion completion) {
        removeShrunkCopy();
        if (!completion.ok()) {
            consoleLog("uexUploaderMgr: the upload failed: " + completion.error->message);
            report(0, 0, "", EUExUploaderMgr::kStatusFailed);
            return;
        }
        // The server's answer reaches the page exactly as it was sent, line breaks and
        // quotes included; an answer that is not UTF-8 arrives as (null).
        const std::string& body = completion.response.body;
        owner_.uexOnUpLoadWithOpId(
            opid, filesize, 100,
            isValidUtf8(body) ? std::optional<std::string>(body) : std::nullopt,
            EUExUploaderMgr::kStatusFinished);
    };
    request_ = http->start(std::move(request), std::move(callbacks));
}

}  // namespace tessera
