#pragma once

#include <functional>
#include <string>
#include <vector>

#include "util/Result.h"

namespace tessera {

// Removes a file or a folder with all its content. Symbolic links are removed, never
// followed, so nothing outside the folder is touched.
bool removeTree(const std::string& path);

// The files under a folder, as paths relative to it with "/" separators, sorted; folders
// themselves are not listed. Symbolic links are not followed.
std::vector<std::string> listFilesRecursively(const std::string& folder);

// Writes bytes to a file, replacing it atomically, creating missing parent folders.
Status writeFileAtomically(const std::string& path, std::string_view bytes, int mode = 0644);

}  // namespace tessera
