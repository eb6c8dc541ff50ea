#include "plugins/data/ZipWorker.h"

#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>

#include "plugins/data/File.h"
#include "util/Log.h"
#include "util/RegularFile.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

constexpr size_t kCopyBlock = 64 * 1024;
// General purpose flag: the entry name is UTF-8.
constexpr uLong kUtf8NameFlag = 1u << 11;

std::atomic<unsigned> gTemporaryCounter{0};

// A name for a file that is written in the folder and then moved into its place.
std::string temporaryNameIn(const std::string& folder) {
    return folder + "/.tessera-zip-" + std::to_string(getpid()) + "-" +
           std::to_string(gTemporaryCounter.fetch_add(1));
}

}  // namespace

ZipWorker::ZipWorker() : buffer_(kCopyBlock) {}

// 1. A file or a folder must be there to pack, and no folder may stand where the archive
//    goes.
// 2. The archive's folder is made with its parents.
// 3. The archive is written under a temporary name: one entry named after the source,
//    deflated at the default level, stamped with the source's modification time.
// 4. The complete archive takes its place.
Status ZipWorker::zip(const std::string& sourcePath, const std::string& archivePath) {
    struct stat source {};
    if (stat(sourcePath.c_str(), &source) != 0) {
        return Error{"there is nothing to pack at " + sourcePath};
    }
    // Devices, FIFOs and sockets have no end to pack.
    if (!S_ISREG(source.st_mode) && !S_ISDIR(source.st_mode)) {
        return Error{"only files and folders can be packed"};
    }
    if (File::fileisDirectoy(archivePath) == 1) {
        return Error{"a folder stands where the archive " + archivePath + " would go"};
    }
    std::string folder = parentFolderOf(archivePath);
    if (!File::createDir(folder)) {
        return Error{"cannot create the folder " + folder};
    }
    std::string name = sourcePath;
    while (name.size() > 1 && name.ends_with("/")) {
        name.pop_back();
    }
    name = name.substr(name.rfind('/') + 1);

    std::string temporary = temporaryNameIn(folder);
    zipFile archive = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    if (archive == nullptr) {
        return Error{"cannot create the archive " + archivePath};
    }
    zip_fileinfo info{};
    struct tm modified {};
    if (localtime_r(&source.st_mtime, &modified) != nullptr) {
        info.tmz_date.tm_sec = static_cast<uInt>(modified.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(modified.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(modified.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(modified.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(modified.tm_mon);
        info.tmz_date.tm_year = static_cast<uInt>(modified.tm_year + 1900);
    }
    bool asciiName = true;
    for (unsigned char c : name) {
        asciiName = asciiName && c < 0x80;
    }
    uLong flags = !asciiName && isValidUtf8(name) ? kUtf8NameFlag : 0;
    int zip64 = source.st_size >= 0xffffffffLL ? 1 : 0;
    bool ok =
        zipOpenNewFileInZip4_64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags, zip64) == ZIP_OK;
    // A source that cannot be opened (a folder) is an empty entry. A file is read up to
    // the size it had when it was opened, so one that keeps growing cannot hold the main
    // thread; one that fails part way would give a cut entry, so the archive fails.
    UniqueFd fd;
    if (ok && S_ISREG(source.st_mode)) {
        if (Result<UniqueFd> opened = openRegularFile(sourcePath, O_RDONLY)) {
            fd = std::move(opened).value();
        }
    }
    struct stat opened {};
    off_t remaining = fd.isOpen() && fstat(fd.get(), &opened) == 0 ? opened.st_size : 0;
    while (ok && remaining > 0) {
        size_t want = static_cast<size_t>(std::min<off_t>(remaining, buffer_.size()));
        ssize_t n = read(fd.get(), buffer_.data(), want);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        remaining -= n;
        ok = zipWriteInFileInZip(archive, buffer_.data(), static_cast<unsigned>(n)) == ZIP_OK;
    }
    ok = zipCloseFileInZip(archive) == ZIP_OK && ok;
    ok = zipClose(archive, nullptr) == ZIP_OK && ok;
    if (!ok || rename(temporary.c_str(), archivePath.c_str()) != 0) {
        unlink(temporary.c_str());
        return Error{"cannot write the archive " + archivePath};
    }
    return Ok{};
}

UnzipOutcome ZipWorker::unzip(const std::string& archivePath, const std::string& targetFolder) {
    if (File::fileisDirectoy(targetFolder) != 1) {
        consoleLog("cannot unpack into " + targetFolder + ": it is not a folder");
        return UnzipOutcome{};
    }
    Result<UnzipOutcome> outcome = unzipArchive(archivePath, targetFolder, ExistingFiles::Replace);
    if (!outcome) {
        consoleLog(outcome.error());
        return UnzipOutcome{};
    }
    return *outcome;
}

}  // namespace tessera
