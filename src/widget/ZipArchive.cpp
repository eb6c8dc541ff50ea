#include "widget/ZipArchive.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <unordered_map>
#include <vector>

#include "util/GLibPtr.h"
#include "util/Log.h"
#include "widget/FileTree.h"

namespace tessera {

namespace {

constexpr size_t kCopyBlock = 64 * 1024;

std::atomic<unsigned> gTemporaryCounter{0};

// A name for a file that is written in the folder and then moved into its place.
std::string temporaryNameIn(const std::string& folder) {
    return folder + "/.tessera-unzip-" + std::to_string(getpid()) + "-" +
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

bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folders of one unpacking, resolved inside the target folder. Each folder an entry
// needs is walked one step at a time from the target: missing ones are made, links are
// followed only when they stay inside the target, so nothing is ever created or written
// outside it. Results are kept, as the entries of an archive share few folders.
class TargetFolders {
  public:
    explicit TargetFolders(std::string root) : root_(std::move(root)) {}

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
            if (!target || !isInside(*target, root_) || !isFolder(*target)) {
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

// The open entry's data goes to a temporary file beside the destination, which then
// takes the destination's place. The entry is closed here; closing checks its data
// against the stored checksum.
bool writeEntry(void* archive, const unz_file_info64& info, const std::string& folder,
                const std::string& destination, std::vector<char>& buffer) {
    std::string temporary = temporaryNameIn(folder);
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool ok = fd >= 0;
    while (ok) {
        int n = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            ok = writeAll(fd, std::string_view(buffer.data(), static_cast<size_t>(n)));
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

void refuse(UnzipOutcome& outcome, const std::string& entryName) {
    consoleLog("archive entry refused, it would not land inside the target folder: " + entryName);
    ++outcome.refused;
}

}  // namespace

std::optional<ArchiveEntryPath> entryPathInsideFolder(std::string_view entryName) {
    if (entryName.find('\0') != std::string_view::npos || entryName.starts_with("/") ||
        entryName.starts_with("\\")) {
        return std::nullopt;
    }
    ArchiveEntryPath entry;
    entry.isFolder = entryName.ends_with("/") || entryName.ends_with("\\");
    size_t start = 0;
    while (start <= entryName.size()) {
        size_t end = entryName.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = entryName.size();
        }
        std::string_view step = entryName.substr(start, end - start);
        if (step == "..") {
            return std::nullopt;
        }
        if (!step.empty() && step != ".") {
            if (!entry.path.empty()) {
                entry.path += '/';
            }
            entry.path += step;
        }
        start = end + 1;
    }
    if (!entry.isFolder && entry.path.empty()) {
        return std::nullopt;
    }
    return entry;
}

// 1. The target folder is made, and the archive opens.
// 2. For each entry: open it (failure stops everything), read its name and information,
//    find the folder it goes to inside the target (refusing names and links that lead
//    out), make folder entries, and write file entries beside their place, date them and
//    move them in, unless a kept file is already there. Damaged data is left out, and
//    the file it would replace stays.
// 3. Success needs every entry unpacked.
Result<UnzipOutcome> unzipArchive(const std::string& archivePath, const std::string& targetFolder,
                                  ExistingFiles existing) {
    if (g_mkdir_with_parents(targetFolder.c_str(), 0755) != 0) {
        return Error{"cannot create the folder " + targetFolder};
    }
    std::optional<std::string> root = realPathOf(targetFolder);
    if (!root || !isFolder(*root)) {
        return Error{"cannot unpack into " + targetFolder + ": it is not a folder"};
    }
    std::unique_ptr<void, UnzipCloser> archive(unzOpen64(archivePath.c_str()));
    if (!archive) {
        return Error{"cannot open the archive " + archivePath};
    }
    UnzipOutcome outcome;
    TargetFolders folders(*root);
    std::vector<char> buffer(kCopyBlock);
    bool complete = false;
    int status = unzGoToFirstFile(archive.get());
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
        std::optional<ArchiveEntryPath> entry = entryPathInsideFolder(entryName);
        // A folder entry needs its own folder, a file entry the folder it lies in.
        std::string folderPath;
        std::string fileName;
        if (entry && entry->isFolder) {
            folderPath = entry->path;
        } else if (entry) {
            size_t slash = entry->path.rfind('/');
            folderPath = slash == std::string::npos ? std::string() : entry->path.substr(0, slash);
            fileName = entry->path.substr(slash == std::string::npos ? 0 : slash + 1);
        }
        std::optional<std::string> folder = entry ? folders.resolve(folderPath) : std::nullopt;
        if (!folder) {
            refuse(outcome, entryName);
        } else if (entry->isFolder) {
            ++outcome.foldersMade;
        } else {
            std::string destination = *folder + "/" + fileName;
            struct stat present {};
            if (existing == ExistingFiles::Keep && lstat(destination.c_str(), &present) == 0) {
                ++outcome.kept;
            } else {
                entryClosed = true;
                if (writeEntry(archive.get(), info, *folder, destination, buffer)) {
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
        complete = status == UNZ_END_OF_LIST_OF_FILE;
    }
    outcome.succeeded = complete && outcome.refused == 0 && outcome.damaged == 0;
    return outcome;
}

Status zipFolder(const std::string& folder, const std::string& archivePath,
                 const std::function<void(const std::string&)>& progress) {
    std::vector<std::string> files = listFilesRecursively(folder);
    zipFile archive = zipOpen64(archivePath.c_str(), APPEND_STATUS_CREATE);
    if (archive == nullptr) {
        return Error{"cannot create the archive " + archivePath};
    }
    for (const std::string& relative : files) {
        if (progress) {
            progress(relative);
        }
        char* raw = nullptr;
        gsize length = 0;
        if (!g_file_get_contents((folder + "/" + relative).c_str(), &raw, &length, nullptr)) {
            zipClose(archive, nullptr);
            g_unlink(archivePath.c_str());
            return Error{"cannot read " + folder + "/" + relative};
        }
        GUniqueString contents(raw);
        zip_fileinfo info{};
        bool ok = zipOpenNewFileInZip64(archive, relative.c_str(), &info, nullptr, 0, nullptr, 0,
                                        nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                                        length >= 0xffffffffu ? 1 : 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(archive, raw, static_cast<unsigned>(length)) == ZIP_OK;
        ok = zipCloseFileInZip(archive) == ZIP_OK && ok;
        if (!ok) {
            zipClose(archive, nullptr);
            g_unlink(archivePath.c_str());
            return Error{"cannot add " + relative + " to the archive " + archivePath};
        }
    }
    if (zipClose(archive, nullptr) != ZIP_OK) {
        g_unlink(archivePath.c_str());
        return Error{"cannot finish the archive " + archivePath};
    }
    return Ok{};
}

}  // namespace tessera
