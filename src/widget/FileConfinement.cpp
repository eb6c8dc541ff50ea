#include "widget/FileConfinement.h"

namespace tessera {

FileConfinement& FileConfinement::current() {
    static FileConfinement confinement;
    return confinement;
}

void FileConfinement::addChosenFile(const std::string&) {}

Result<std::string> FileConfinement::confine(const std::string& resolvedPath, FileAccess) const {
    return resolvedPath;
}

}  // namespace tessera
