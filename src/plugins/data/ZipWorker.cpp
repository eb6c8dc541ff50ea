#include "plugins/data/ZipWorker.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <unordered_map>

#include "plugins/data/File.h"
#include "util/GLibPtr.h"
#include "util/Log.h"
#include "util/TextCoding.h"
#include "widget/FileTree.h"
#include "widget/ZipArchive.h"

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

bool isInside(const std::string& path, const std::string& folder) {
    if (!path.starts_with(folder)) {
        return false;
    }
    return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

std::optional<std::string> realPathOf(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    if (!real) {
        return std::nullopt;
    }
    return std::string(real.get());
}

// The folders of one unpacking, resolved inside the target folder. Each folder an entry
// needs is walked one component at a time from the target: missing ones are made, links
// are followed only when they stay inside the target, so nothing is ever created or
// written outside it. Results are kept, as the entries of an archive share few folders.
class TargetFolders {
  public:
    explicit TargetFolders(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }

    // The folder for a relative path ("" is the target itself); no value when it would
    // lie outside the target or cannot be made.
    std::optional<std::string> resolve(const std::string& relative) {
        if (relative.empty()) {
            return root_;
        }
        if (auto known = resolved_.find(relative); known != resolved_.end()) {
            return known->second;
        }
        size_t slash = relative.rfind('/');
        std::optional<std::string> parent =
            resolve(slash == std::string::npos ? std::string() : relative.substr(0, slash));
        if (!parent) {
            return std::nullopt;
        }
        std::string path =
            *parent + "/" + (slash == std::string::npos ? relative : relative.substr(slash + 1));
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
                return std::nullopt;
            }
            if (lstat(path.c_str(), &info) != 0) {
                return std::nullopt;
            }
        }
        if (S_ISLNK(info.st_mode)) {
            std::optional<std::string> target = realPathOf(path);
            if (!target || !isInside(*target, root_) || File::fileisDirectoy(*target) != 1) {
                return std::nullopt;
            }
            path = *target;
        } else if (!S_ISDIR(info.st_mode)) {
            return std::nullopt;
        }
        resolved_.emplace(relative, path);
        return path;
    }

  private:
    std::string root_;
    std::unordered_map<std::string, std::string> resolved_;
};

struct UnzipCloser {
    void operator()(void* archive) const { unzClose(archive); }
};

// The entry's date as a time of the local calendar (the one archives are stamped in).
std::time_t entryTime(const tm_unz& date) {
    struct tm local {};
    local.tm_sec = static_cast<int>(date.tm_sec);
    local.tm_min = static_cast<int>(date.tm_min);
    local.tm_hour = static_cast<int>(date.tm_hour);
    local.tm_mday = static_cast<int>(date.tm_mday);
    local.tm_mon = static_cast<int>(date.tm_mon);
    local.tm_year = static_cast<int>(date.tm_year) - 1900;
    local.tm_isdst = -1;
    return mktime(&local);
}

}  // namespace

std::optional<std::string> entryPathInsideFolder(std::string_view entryName) {
    if (entryName.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::optional<std::string> path = entryPathComponents(entryName);
    if (path && (entryName.ends_with("/") || entryName.ends_with("\\"))) {
        *path += '/';
    }
    return path;
}

ZipWorker::ZipWorker() : buffer_(kCopyBlock) {}

// 1. Something must be there to pack, and no folder may stand where the archive goes.
// 2. The archive's folder is made with its parents.
// 3. The archive is written under a temporary name: one entry named after the source,
//    deflated at the default level, stamped with the source's modification time.
// 4. The complete archive takes its place.
Status ZipWorker::zip(const std::string& sourcePath, const std::string& archivePath) {
    struct stat source {};
    if (stat(sourcePath.c_str(), &source) != 0) {
        return Error{"there is nothing to pack at " + sourcePath};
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
    // A source that cannot be opened or read from the start (a folder) is an empty entry;
    // one that fails part way would give a cut entry, so the archive fails instead.
    int fd = ok ? open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    bool readAny = false;
    while (ok && fd >= 0) {
        ssize_t n = read(fd, buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ok = !readAny;
            break;
        }
        if (n == 0) {
            break;
        }
        readAny = true;
        ok = zipWriteInFileInZip(archive, buffer_.data(), static_cast<unsigned>(n)) == ZIP_OK;
    }
    if (fd >= 0) {
        close(fd);
    }
    ok = zipCloseFileInZip(archive) == ZIP_OK && ok;
    ok = zipClose(archive, nullptr) == ZIP_OK && ok;
    if (!ok || rename(temporary.c_str(), archivePath.c_str()) != 0) {
        unlink(temporary.c_str());
        return Error{"cannot write the archive " + archivePath};
    }
    return Ok{};
}

// The open entry's data goes to a temporary file beside the destination, which then
// takes the destination's place: a damaged entry never costs the file it would replace,
// and a link standing at the destination is replaced rather than written through. The
// entry is closed here; closing checks its data against the stored checksum.
bool ZipWorker::unpackCurrentEntry(void* archive, const unz_file_info64& info,
                                   const std::string& destination) {
    std::string temporary = temporaryNameIn(parentFolderOf(destination));
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool ok = fd >= 0;
    while (ok) {
        int n = unzReadCurrentFile(archive, buffer_.data(), static_cast<unsigned>(buffer_.size()));
        if (n < 0) {
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            ok = writeAll(fd, std::string_view(buffer_.data(), static_cast<size_t>(n)));
        }
    }
    ok = unzCloseCurrentFile(archive) == UNZ_OK && ok;
    if (fd < 0) {
        return false;
    }
    if (ok) {
        std::time_t when = entryTime(info.tmu_date);
        struct timespec times[2] = {{when, 0}, {when, 0}};
        futimens(fd, times);
    }
    ok = close(fd) == 0 && ok;
    if (ok && rename(temporary.c_str(), destination.c_str()) == 0) {
        return true;
    }
    unlink(temporary.c_str());
    return false;
}

// 1. The archive opens and has a first entry (a missing, truncated or empty one fails).
// 2. For each entry: open it (failure stops everything), read its name and information,
//    refuse names that would land outside the target, make folder entries, and write
//    file entries beside their place, date them and move them in. Damaged data is left
//    out, and the file it would replace stays.
// 3. Success needs every entry unpacked.
UnzipOutcome ZipWorker::unzip(const std::string& archivePath, const std::string& targetFolder) {
    UnzipOutcome outcome;
    std::optional<std::string> root = realPathOf(targetFolder);
    if (!root || File::fileisDirectoy(*root) != 1) {
        consoleLog("cannot unpack into " + targetFolder + ": it is not a folder");
        return outcome;
    }
    std::unique_ptr<void, UnzipCloser> archive(unzOpen64(archivePath.c_str()));
    if (!archive) {
        consoleLog("cannot open the archive " + archivePath);
        return outcome;
    }
    TargetFolders folders(*root);
    int status = unzGoToFirstFile(archive.get());
    bool complete = false;
    while (status == UNZ_OK) {
        if (unzOpenCurrentFile(archive.get()) != UNZ_OK) {
            consoleLog("cannot open an entry of the archive " + archivePath);
            break;
        }
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(archive.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            unzCloseCurrentFile(archive.get());
            break;
        }
        // The name is read into a buffer of its own size: a fixed one would cut long names.
        std::string entryName(info.size_filename, '\0');
        if (unzGetCurrentFileInfo64(archive.get(), &info, entryName.data(),
                                    static_cast<uLong>(entryName.size()), nullptr, 0, nullptr,
                                    0) != UNZ_OK) {
            unzCloseCurrentFile(archive.get());
            break;
        }
        bool entryClosed = false;
        std::optional<std::string> relative = entryPathInsideFolder(entryName);
        bool isFolder = relative && relative->ends_with("/");
        if (relative && !isFolder && relative->empty()) {
            relative.reset();
        }
        if (!relative) {
            consoleLog("archive entry refused, it would not land inside the target folder: " +
                       entryName);
            ++outcome.refused;
        } else if (isFolder) {
            relative->pop_back();
            if (folders.resolve(*relative)) {
                ++outcome.foldersMade;
            } else {
                consoleLog("archive entry refused, it would not land inside the target folder: " +
                           entryName);
                ++outcome.refused;
            }
        } else {
            size_t slash = relative->rfind('/');
            std::optional<std::string> parent = folders.resolve(
                slash == std::string::npos ? std::string() : relative->substr(0, slash));
            if (!parent) {
                consoleLog("archive entry refused, it would not land inside the target folder: " +
                           entryName);
                ++outcome.refused;
            } else {
                std::string leaf =
                    slash == std::string::npos ? *relative : relative->substr(slash + 1);
                entryClosed = true;
                if (unpackCurrentEntry(archive.get(), info, *parent + "/" + leaf)) {
                    ++outcome.filesWritten;
                } else {
                    consoleLog("the archive entry " + entryName +
                               " is damaged or cannot be written; it was left out");
                    ++outcome.damaged;
                }
            }
        }
        if (!entryClosed) {
            unzCloseCurrentFile(archive.get());
        }
        status = unzGoToNextFile(archive.get());
        if (status == UNZ_END_OF_LIST_OF_FILE) {
            complete = true;
        }
    }
    outcome.succeeded = complete && outcome.refused == 0 && outcome.damaged == 0;
    return outcome;
}

}  // namespace tessera
