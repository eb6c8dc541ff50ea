#pragma once

#include <string>

#include "util/Result.h"

namespace tessera {

// What a plug-in is about to do with a path a page gave it.
enum class FileAccess { Read, ReadWrite };

// The confinement step every path from a page passes after resolution: the application's
// home is readable and writable, the bundle readable only, files the user chose in a
// picker during this run readable, the folders of the setting files.extraRoots readable
// and writable. Containment is checked on the real path (links resolved, ".." gone).
class FileConfinement {
  public:
    // The confinement of the running application (its folders and settings).
    static FileConfinement& current();

    // A file the user chose in a picker of this run becomes readable.
    void addChosenFile(const std::string& realPath);

    // The real path of resolvedPath when that access is allowed, else an error that says
    // why without quoting the path.
    Result<std::string> confine(const std::string& resolvedPath, FileAccess access) const;
};

}  // namespace tessera
