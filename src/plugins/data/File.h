#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace tessera {

// Stateless file-system operations used by the file plug-in and its file objects. Sizes
// are signed 32-bit values, as pages see them.
class File {
  public:
    // Whether anything exists at the path (links are followed).
    static bool fileIsExist(const std::string& path);
    // 1 for a folder, 0 for anything else, -1 when the item cannot be examined.
    static int fileisDirectoy(const std::string& path);
    // The item's size, 0 when it cannot be examined. Sizes beyond the 32-bit range are
    // reported as the largest 32-bit value rather than wrapping into a negative number.
    static int32_t getFileLength(const std::string& path);
    // Removes the item: a folder goes with its contents. A link is removed itself; links
    // inside a removed folder are never followed, so nothing outside the named item
    // changes. False when nothing exists at the path or removal failed.
    static bool removeFile(const std::string& path);
    // Creates an empty file; false when it cannot be created or already exists.
    static bool createFile(const std::string& path);
    // Creates the folder and any missing parents; true when the folder exists afterwards.
    static bool createDir(const std::string& path);
    // The item's creation time (its modification time where the file system keeps no
    // creation time); now when it cannot be examined.
    static std::time_t fileCreateTime(const std::string& path);
};

// The path less its last component ("/a/b/c.txt" gives "/a/b"; "c.txt" gives ".").
std::string parentFolderOf(const std::string& path);

}  // namespace tessera
