/*
 * Handles whole folder trees and complete file writes. Both tree walks examine entries with lstat,
 * so a symbolic link is seen as a link and not as the folder it may lead to. The write helpers
 * report success only when every byte was taken.
 */
#include "widget/FileTree.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "util/GLibPtr.h"

namespace tessera {

bool removeTree(const std::string& path) {
    GStatBuf info;
    if (g_lstat(path.c_str(), &info) != 0) {
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        GUniquePtr<GDir> dir(g_dir_open(path.c_str(), 0, nullptr));
        if (!dir) {
            return false;
        }
        bool ok = true;
        while (const char* name = g_dir_read_name(dir.get())) {
            // The recursive call stands before "&& ok", so the remaining entries are still removed
            // after one fails; the failure is kept and makes the result false.
            ok = removeTree(path + "/" + name) && ok;
        }
        return g_rmdir(path.c_str()) == 0 && ok;
    }
    return g_unlink(path.c_str()) == 0;
}

namespace {

// Paths are built from root plus relative: with root "/w" and relative "a", an entry "b.js" is
// examined as "/w/a/b.js" and listed as "a/b.js". A folder that cannot be opened adds nothing and
// raises no error.
void collect(const std::string& root, const std::string& relative, std::vector<std::string>& out) {
    std::string folder = relative.empty() ? root : root + "/" + relative;
    GUniquePtr<GDir> dir(g_dir_open(folder.c_str(), 0, nullptr));
    if (!dir) {
        return;
    }
    while (const char* name = g_dir_read_name(dir.get())) {
        std::string child = relative.empty() ? std::string(name) : relative + "/" + name;
        GStatBuf info;
        if (g_lstat((root + "/" + child).c_str(), &info) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            collect(root, child, out);
        } else if (S_ISREG(info.st_mode)) {
            out.push_back(child);
        }
    }
}

}  // namespace

std::vector<std::string> listFilesRecursively(const std::string& folder) {
    std::vector<std::string> files;
    collect(folder, "", files);
    std::sort(files.begin(), files.end());
    return files;
}

Status writeFileAtomically(const std::string& path, std::string_view bytes, int mode) {
    GUniqueString folder(g_path_get_dirname(path.c_str()));
    if (g_mkdir_with_parents(folder.get(), 0755) != 0) {
        return Error{"cannot create the folder " + std::string(folder.get())};
    }
    GErrorOut error;
    if (!g_file_set_contents_full(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                                  G_FILE_SET_CONTENTS_CONSISTENT, mode, error.out())) {
        return Error{"cannot write " + path + ": " + error.message()};
    }
    return Ok{};
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero result counts as a failure, since retrying on it could loop forever. Bytes
        // written before a failure stay written.
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace tessera
