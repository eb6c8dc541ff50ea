#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/Result.h"

namespace tessera {

// Removes a file or a folder with all its content. Symbolic links are removed, never
// followed, so nothing outside the folder is touched.
bool removeTree(const std::string& path);

// The files under a folder, as paths relative to it with "/" separators, sorted; folders
// themselves are not listed. Symbolic links are not followed.
std::vector<std::string> listFilesRecursively(const std::string& folder);

// Writes all the bytes to the descriptor, going on after short writes and interruptions;
// false on an error.
bool writeAll(int fd, std::string_view bytes);

// Writes bytes to a file, replacing it atomically, creating missing parent folders.
Status writeFileAtomically(const std::string& path, std::string_view bytes, int mode = 0644);

}  // namespace tessera
