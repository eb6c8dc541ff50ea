#include "plugins/data/EUExZip.h"

#include "plugins/data/File.h"
#include "util/Log.h"

namespace tessera {

EUExZip::EUExZip(EBrowserView& view) : EUExBase(view) {
    mType = 14;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        // A missing path is reported as 1260101.
        {"zip", kZip, 0},
        // A missing path is reported as 1260201.
        {"unzip", kUnzip, 0},
    });
}

EUExZip::~EUExZip() = default;

// Most pages never zip: the worker and its copy buffer are made on first use.
ZipWorker& EUExZip::worker() {
    if (!zipObj) {
        zipObj = std::make_unique<ZipWorker>();
    }
    return *zipObj;
}

void EUExZip::callMethod(int index, const Arguments& args) {
    switch (static_cast<Method>(index)) {
        case kZip:
            zipWithSrcPath(args.optional(0), args.optional(1));
            break;
        case kUnzip:
            unzipWithSrcPath(args.optional(0), args.optional(1));
            break;
    }
}

// The page's path as a file-system path; no value when it is missing, does not decode
// or names no file.
std::optional<std::string> EUExZip::filePath(const std::optional<std::string>& path) const {
    return path && !path->empty() ? absFilePath(*path) : std::nullopt;
}

void EUExZip::zipWithSrcPath(const std::optional<std::string>& srcPath,
                             const std::optional<std::string>& zippedPath) {
    std::optional<std::string> source = filePath(srcPath);
    std::optional<std::string> archive = filePath(zippedPath);
    if (!source || !archive) {
        jsFailedWithOpId(0, 1260101, "参数错误");
        return;
    }
    Status zipped = worker().zip(*source, *archive);
    if (!zipped) {
        consoleLog("uexZip.zip: " + zipped.error());
    }
    jsSuccessWithName("uexZip.cbZip", 0, 2, zipped && File::fileIsExist(*archive) ? 0 : 1);
}

// The target folder is made first, so it exists even when there is nothing to unpack.
void EUExZip::unzipWithSrcPath(const std::optional<std::string>& srcPath,
                               const std::optional<std::string>& unzippedPath) {
    std::optional<std::string> archive = filePath(srcPath);
    std::optional<std::string> target = filePath(unzippedPath);
    if (!archive || !target) {
        jsFailedWithOpId(0, 1260201, "参数错误");
        return;
    }
    File::createDir(*target);
    if (!File::fileIsExist(*archive)) {
        jsSuccessWithName("uexZip.cbUnZip", 0, 2, 1);
        return;
    }
    UnzipOutcome outcome = worker().unzip(*archive, *target);
    jsSuccessWithName("uexZip.cbUnZip", 0, 2, outcome.succeeded ? 0 : 1);
}

}  // namespace tessera
