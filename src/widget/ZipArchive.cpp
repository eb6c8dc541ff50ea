#include "widget/ZipArchive.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "util/GLibPtr.h"
#include "util/Log.h"
#include "widget/FileTree.h"

namespace tessera {

namespace {

struct UnzipCloser {
    void operator()(void* archive) const { unzClose(archive); }
};

}  // namespace

std::optional<std::string> entryPathComponents(std::string_view entryName) {
    std::string name(entryName);
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (name.starts_with("/")) {
        return std::nullopt;
    }
    std::string out;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        std::string_view component(name.data() + start, end - start);
        if (component == "..") {
            return std::nullopt;
        }
        if (!component.empty() && component != ".") {
            if (!out.empty()) {
                out += '/';
            }
            out += component;
        }
        start = end + 1;
    }
    return out;
}

std::optional<std::string> safeEntryPath(std::string_view entryName) {
    std::optional<std::string> path = entryPathComponents(entryName);
    if (!path || path->empty()) {
        return std::nullopt;
    }
    return path;
}

Result<UnzipReport> unzipArchive(const std::string& archivePath, const std::string& targetFolder,
                                 ExistingFiles existing) {
    std::unique_ptr<void, UnzipCloser> archive(unzOpen64(archivePath.c_str()));
    if (!archive) {
        return Error{"cannot open the archive " + archivePath};
    }
    if (g_mkdir_with_parents(targetFolder.c_str(), 0755) != 0) {
        return Error{"cannot create the folder " + targetFolder};
    }
    UnzipReport report;
    int status = unzGoToFirstFile(archive.get());
    if (status != UNZ_OK && status != UNZ_END_OF_LIST_OF_FILE) {
        return Error{"the archive " + archivePath + " is damaged"};
    }
    std::vector<char> buffer(64 * 1024);
    while (status == UNZ_OK) {
        // The name is read into a buffer of its own size: a fixed buffer would cut long
        // names and leave them unterminated.
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(archive.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            ++report.failed;
            break;
        }
        std::string entryName(info.size_filename, '\0');
        if (unzGetCurrentFileInfo64(archive.get(), &info, entryName.data(),
                                    static_cast<uLong>(entryName.size()), nullptr, 0, nullptr,
                                    0) != UNZ_OK) {
            ++report.failed;
            break;
        }
        if (entryName.find('\0') != std::string::npos) {
            entryName.resize(entryName.find('\0'));
        }
        bool isFolder = entryName.ends_with("/") || entryName.ends_with("\\");
        std::optional<std::string> relative = safeEntryPath(entryName);
        if (!relative) {
            consoleLog("archive entry refused, it would land outside the target folder: " +
                       entryName);
            ++report.refused;
        } else if (isFolder) {
            g_mkdir_with_parents((targetFolder + "/" + *relative).c_str(), 0755);
        } else {
            std::string path = targetFolder + "/" + *relative;
            GUniqueString parent(g_path_get_dirname(path.c_str()));
            g_mkdir_with_parents(parent.get(), 0755);
            // Kept files are never opened for writing; replaced files are written beside
            // and renamed over, so a damaged entry never costs the file it would replace.
            std::string writePath =
                existing == ExistingFiles::Keep ? path : path + ".unzip-partial";
            int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC |
                        (existing == ExistingFiles::Keep ? O_EXCL : O_TRUNC);
            int fd = open(writePath.c_str(), flags, 0644);
            if (fd < 0) {
                if (errno == EEXIST) {
                    ++report.kept;
                } else {
                    consoleLog("cannot write the archive entry " + entryName);
                    ++report.failed;
                }
            } else {
                bool ok = unzOpenCurrentFile(archive.get()) == UNZ_OK;
                while (ok) {
                    int n = unzReadCurrentFile(archive.get(), buffer.data(),
                                               static_cast<unsigned>(buffer.size()));
                    if (n < 0) {
                        ok = false;
                    } else if (n == 0) {
                        break;
                    } else {
                        ok = writeAll(fd, std::string_view(buffer.data(), static_cast<size_t>(n)));
                    }
                }
                // Closing the entry checks its CRC.
                if (unzCloseCurrentFile(archive.get()) != UNZ_OK) {
                    ok = false;
                }
                ok = close(fd) == 0 && ok;
                if (ok && existing == ExistingFiles::Replace) {
                    ok = g_rename(writePath.c_str(), path.c_str()) == 0;
                }
                if (ok) {
                    ++report.written;
                } else {
                    g_unlink(writePath.c_str());
                    consoleLog("the archive entry " + entryName + " is damaged and was left out");
                    ++report.failed;
                }
            }
        }
        status = unzGoToNextFile(archive.get());
    }
    if (status != UNZ_END_OF_LIST_OF_FILE && status != UNZ_OK) {
        consoleLog("the archive " + archivePath + " is damaged after entry " +
                   std::to_string(report.written + report.kept + report.refused + report.failed));
        ++report.failed;
    }
    return report;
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
