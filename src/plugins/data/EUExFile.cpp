#include "plugins/data/EUExFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "plugins/data/File.h"
#include "util/BUtility.h"
#include "widget/FileTree.h"

namespace tessera {

namespace {

std::string_view trimSpacesAndTabs(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::string fileUrlOf(const std::string& path) {
    for (std::string_view word : {"Documents", ".app"}) {
        size_t at = path.find(word);
        if (at != std::string::npos) {
            return path.substr(at + word.size());
        }
    }
    return path;
}

// 1. The path as pages will see it; creating by mode 2 is for the documents folder only.
// 2. A folder exists or is created with its parents.
// 3. A file by mode: 1 and 8 open what exists; 2 to 6 create what is missing, parents
//    first; every other mode fails.
bool EUExFile::initWithFileType(int type, const std::string& path, int mode, EUExFileMgr* owner) {
    fileType = type;
    euexObj = owner;
    appFilePath = path;
    fileUrl = fileUrlOf(path);
    if (path.find("Documents") == std::string::npos && mode == 2) {
        return false;
    }
    if (type == F_FILE_TYPE_DIR) {
        return File::fileIsExist(path) || (writable && File::createDir(path));
    }
    switch (mode) {
        case 1:
        case 8:
            return File::fileIsExist(path);
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: {
            if (File::fileIsExist(path)) {
                return true;
            }
            if (!writable) {
                return false;
            }
            std::string parent = parentFolderOf(path);
            if (!File::fileIsExist(parent) && !File::createDir(parent)) {
                return false;
            }
            return File::createFile(path);
        }
        default:
            return false;
    }
}

void EUExFile::writeWithData(const std::string& data, const std::string& mode) {
    if (!writable) {
        return;
    }
    bool append = trimSpacesAndTabs(mode) == "1";
    // Opening never creates: a file that has gone since it was opened stays gone.
    Result<UniqueFd> handle = openRegularFile(appFilePath, O_WRONLY | (append ? O_APPEND : 0));
    if (!handle) {
        return;
    }
    if (append) {
        writeAll(handle->get(), data);
        return;
    }
    // Written over the old content and cut to the new length after: emptying the file
    // first would free its pages only to take them again, which for megabytes costs more
    // than the write itself. A write that stops early leaves what it wrote, as before.
    writeAll(handle->get(), data);
    const off_t written = lseek(handle->get(), 0, SEEK_CUR);
    [[maybe_unused]] const bool cut = written >= 0 && ftruncate(handle->get(), written) == 0;
}

std::optional<std::string> EUExFile::read(int len) {
    Result<UniqueFd> handle = openRegularFile(appFilePath, O_RDONLY);
    if (!handle) {
        return std::nullopt;
    }
    Result<std::string> bytes =
        readToSizeAtOpen(handle->get(), len >= 0 ? static_cast<size_t>(len) : SIZE_MAX);
    if (!bytes) {
        return std::nullopt;
    }
    return BUtility::getTransferredString(*bytes);
}

// A seek keeps a handle of its own; a place that cannot be opened leaves none.
void EUExFile::seekFile(int64_t position) {
    Result<UniqueFd> handle = openRegularFile(appFilePath, O_RDONLY);
    fileHandle = handle ? std::move(handle).value() : UniqueFd();
    if (fileHandle.isOpen() && position >= 0) {
        lseek(fileHandle.get(), static_cast<off_t>(position), SEEK_SET);
    }
}

void EUExFile::seekEndOfFile() {
    Result<UniqueFd> handle = openRegularFile(appFilePath, O_RDONLY);
    fileHandle = handle ? std::move(handle).value() : UniqueFd();
    if (fileHandle.isOpen()) {
        lseek(fileHandle.get(), 0, SEEK_END);
    }
}

std::optional<std::string> EUExFile::readFilp(ReaderDirection direction, int len) {
    return tessera::readFilp(appFilePath, reader, direction, len);
}

std::optional<std::string> EUExFile::readPercent(int percent, int len) {
    return tessera::readPercent(appFilePath, reader, percent, len);
}

}  // namespace tessera
