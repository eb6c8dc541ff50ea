/*
 * Answers simple questions about paths and creates or removes items through POSIX and GLib calls.
 * Failures come back as plain values such as false, 0 or -1, without a reason. Nothing is
 * remembered between calls, so an answer may be outdated by the time the caller acts on it.
 */
#include "plugins/data/File.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "util/BUtility.h"
#include "util/GLibPtr.h"
#include "widget/FileTree.h"

namespace tessera {

bool File::fileIsExist(const std::string& path) {
    // A link whose target is gone counts as not existing, because stat follows it.
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

int File::fileisDirectoy(const std::string& path) {
    return path.empty() ? -1 : BUtility::fileisDirectoy(path);
}

int32_t File::getFileLength(const std::string& path) {
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        return 0;
    }
    // A file of 3,000,000,000 bytes is reported as 2147483647.
    return info.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(info.st_size);
}

// Links are removed, never followed, so a dangling link can be removed and a link to a
// folder is never mistaken for the folder.
bool File::removeFile(const std::string& path) {
    return !path.empty() && removeTree(path);
}

bool File::createFile(const std::string& path) {
    // O_EXCL makes the call fail when the name is taken, so an existing file is never truncated or
    // reused.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    return close(fd) == 0;
}

bool File::createDir(const std::string& path) {
    // The GLib call also returns 0 when the folder is already there.
    return !path.empty() && g_mkdir_with_parents(path.c_str(), 0755) == 0;
}

std::time_t File::fileCreateTime(const std::string& path) {
    GRefPtr<GFile> file = adoptGRef(g_file_new_for_path(path.c_str()));
    GRefPtr<GFileInfo> info = adoptGRef(g_file_query_info(
        file.get(), G_FILE_ATTRIBUTE_TIME_CREATED "," G_FILE_ATTRIBUTE_TIME_MODIFIED,
        G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!info) {
        return std::time(nullptr);
    }
    // The creation time is optional in GIO, so its presence is tested before it is read.
    if (g_file_info_has_attribute(info.get(), G_FILE_ATTRIBUTE_TIME_CREATED)) {
        return static_cast<std::time_t>(
            g_file_info_get_attribute_uint64(info.get(), G_FILE_ATTRIBUTE_TIME_CREATED));
    }
    return static_cast<std::time_t>(
        g_file_info_get_attribute_uint64(info.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED));
}

std::string parentFolderOf(const std::string& path) {
    // The root is its own parent: "/" gives "/".
    GUniqueString parent(g_path_get_dirname(path.c_str()));
    return parent.get();
}

}  // namespace tessera
