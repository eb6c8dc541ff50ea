#include "plugins/data/EUExZip.h"

#include "plugins/data/File.h"
#include "util/Log.h"

namespace tessera {

namespace {

constexpr std::string_view kCbZip = "uexZip.cbZip";
constexpr std::string_view kCbUnZip = "uexZip.cbUnZip";

}  // namespace

const MethodTable EUExZip::kMethods = MethodTable::of<EUExZip>({
    {"zip", 0, &EUExZip::zipWithSrcPath},
    {"unzip", 1, &EUExZip::unzipWithSrcPath},
});

EUExZip::EUExZip(PageChannel& page) : EUExBase(page, kMethods) {}

EUExZip::~EUExZip() = default;

// Most pages never zip: the worker and its copy buffer are made on first use.
ZipWorker& EUExZip::worker() {
    if (!zipObj) {
        zipObj = std::make_unique<ZipWorker>();
    }
    return *zipObj;
}

// The page's path as a file-system path; no value when it is missing, empty, does not
// decode or names no file.
std::optional<std::string> EUExZip::filePath(const Filled<std::string>& path) const {
    return path ? absFilePath(*path) : std::nullopt;
}

// 1. Missing paths, and paths that name no file, are invalid arguments.
// 2. The source must be readable and the archive's place writable for the page; a
//    refused path fails the call.
void EUExZip::zipWithSrcPath(const Filled<std::string>& srcPath,
                             const Filled<std::string>& zippedPath) {
    if (!filePath(srcPath) || !filePath(zippedPath)) {
        jsFailedWithOpId(kNoOpId, Fault(1260101));
        return;
    }
    std::optional<std::string> source = confinedFilePath(*srcPath, FileAccess::Read, "uexZip.zip");
    std::optional<std::string> archive =
        source ? confinedFilePath(*zippedPath, FileAccess::ReadWrite, "uexZip.zip") : std::nullopt;
    if (!source || !archive) {
        jsSuccessWithName(kCbZip, kNoOpId, DataType::Integer, kFailed);
        return;
    }
    Status zipped = worker().zip(*source, *archive);
    if (!zipped) {
        consoleLog("uexZip.zip: " + zipped.error());
    }
    jsSuccessWithName(kCbZip, kNoOpId, DataType::Integer,
                      zipped && File::fileIsExist(*archive) ? kSucceeded : kFailed);
}

// The target folder is made first, so it exists even when there is nothing to unpack.
void EUExZip::unzipWithSrcPath(const Filled<std::string>& srcPath,
                               const Filled<std::string>& unzippedPath) {
    if (!filePath(srcPath) || !filePath(unzippedPath)) {
        jsFailedWithOpId(kNoOpId, Fault(1260201));
        return;
    }
    std::optional<std::string> target =
        confinedFilePath(*unzippedPath, FileAccess::ReadWrite, "uexZip.unzip");
    std::optional<std::string> archive =
        target ? confinedFilePath(*srcPath, FileAccess::Read, "uexZip.unzip") : std::nullopt;
    if (target) {
        File::createDir(*target);
    }
    if (!archive || !File::fileIsExist(*archive)) {
        jsSuccessWithName(kCbUnZip, kNoOpId, DataType::Integer, kFailed);
        return;
    }
    UnzipOutcome outcome = worker().unzip(*archive, *target);
    jsSuccessWithName(kCbUnZip, kNoOpId, DataType::Integer,
                      outcome.succeeded ? kSucceeded : kFailed);
}

}  // namespace tessera
