#include "plugins/data/EUExUploaderMgr.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "platform/ImageScreens.h"
#include "platform/Platform.h"
#include "util/Format.h"
#include "util/GLibPtr.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

constexpr std::string_view kCbCreateUploader = "uexUploaderMgr.cbCreateUploader";

// Uploads go to web servers only; certificates of https:// servers are checked.
bool isWebAddress(const std::string& address) {
    GUniqueString scheme(g_uri_parse_scheme(address.c_str()));
    return scheme && (g_ascii_strcasecmp(scheme.get(), "http") == 0 ||
                      g_ascii_strcasecmp(scheme.get(), "https") == 0);
}

}  // namespace

const MethodTable EUExUploaderMgr::kMethods = MethodTable::of<EUExUploaderMgr>({
    {"createUploader", 0, &EUExUploaderMgr::createUploaderWithOpId},
    {"closeUploader", 1, &EUExUploaderMgr::closeUploaderWithOpId},
    // There is no method 2; uploadFile has always been method 3.
    {"uploadFile", 3, &EUExUploaderMgr::uploadFileWithOpId},
});

EUExUploaderMgr::EUExUploaderMgr(PageChannel& page) : EUExBase(page, kMethods) {}

EUExUploaderMgr::~EUExUploaderMgr() = default;

void EUExUploaderMgr::clean() {
    formDict.clear();
}

void EUExUploaderMgr::uexOnUpLoadWithOpId(const std::string& opId, int64_t fileSize, int percent,
                                          const std::optional<std::string>& serverPath,
                                          int status) {
    // The size is a 32-bit field of the event: from 2 GiB on it stands as its largest value.
    fireEvent("uexUploaderMgr.onStatus",
              {OpId::fromText(opId).value(),
               static_cast<int32_t>(std::clamp<int64_t>(fileSize, 0, INT32_MAX)), percent,
               serverPath, status});
}

void EUExUploaderMgr::createUploaderWithOpId(const KeyedOpId& opId,
                                             const std::optional<std::string>& targetAddress) {
    if (formDict.count(opId.key) > 0) {
        jsSuccessWithName(kCbCreateUploader, opId.id, DataType::Integer, kFailed);
        return;
    }
    if (!targetAddress || !isWebAddress(*targetAddress)) {
        jsFailedWithOpId(kNoOpId, Fault(1200101));
        return;
    }
    formDict[opId.key] = std::make_unique<EUExFormFile>(*this, opId.key, *targetAddress);
    jsSuccessWithName(kCbCreateUploader, opId.id, DataType::Integer, kSucceeded);
}

// Closing an uploader cancels its upload: its page hears nothing more about it.
void EUExUploaderMgr::closeUploaderWithOpId(const KeyedOpId& opId) {
    formDict.erase(opId.key);
}

std::optional<std::string> EUExUploaderMgr::libraryPicture(const std::string& address) {
    if (platform().imageScreens == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> library = platform().imageScreens->libraryFolder();
    std::string rest = address.substr(std::string_view("assets-library").size());
    while (rest.starts_with(":") || rest.starts_with("/")) {
        rest.erase(0, 1);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (!library || rest.empty()) {
        return std::nullopt;
    }
    // Only a regular file inside the library folder, judged on real paths.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(*library, error);
    if (error) {
        return std::nullopt;
    }
    const std::filesystem::path item = std::filesystem::canonical(folder / rest, error);
    if (error || !std::filesystem::is_regular_file(item, error)) {
        return std::nullopt;
    }
    const std::string inside = folder.string() + "/";
    if (!item.string().starts_with(inside)) {
        return std::nullopt;
    }
    return item.string();
}

void EUExUploaderMgr::uploadFileWithOpId(const KeyedOpId& opId, const std::string& filePath,
                                         const std::string& name, int isCompress) {
    auto it = formDict.find(opId.key);
    if (it == formDict.end()) {
        jsFailedWithOpId(kNoOpId, Fault(1200204));
        return;
    }
    EUExFormFile& uploader = *it->second;
    if (!uploader.isUploading) {
        return;
    }
    if (filePath.starts_with("assets-library")) {
        // A photo-library item: a picture of the library folder. When it cannot be read
        // the page hears nothing and the uploader is used up.
        std::optional<std::string> item = libraryPicture(filePath);
        if (!item) {
            uploader.isUploading = false;
            consoleLog("uexUploaderMgr.uploadFile: the photo-library item cannot be read");
            return;
        }
        GDateTime* now = g_date_time_new_now_local();
        GUniqueString stamp(g_date_time_format(now, "%m_%d_%H_%M_%S"));
        g_date_time_unref(now);
        uploader.uploadLibraryItem(*item, name, std::string(stamp.get()) + ".jpg", "image/jpeg");
        return;
    }
    std::optional<std::string> path =
        confinedFilePath(filePath, FileAccess::Read, "uexUploaderMgr.uploadFile");
    if (!path) {
        // The uploader is used up, as it is by any upload that fails.
        uploader.isUploading = false;
        jsFailedWithOpId(kNoOpId, Fault(1200202));
        return;
    }
    uploader.upload(*path, name, isCompress == 1);
}

}  // namespace tessera
