#include "util/AppEnvironment.h"

#include <glib.h>
#include <glib/gstdio.h>

namespace tessera {

namespace {

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

AppEnvironment& AppEnvironment::current() {
    static AppEnvironment environment;
    return environment;
}

void AppEnvironment::setBundlePath(std::string path) {
    bundlePath_ = withoutTrailingSlash(std::move(path));
}

void AppEnvironment::setHomePath(std::string path) {
    homePath_ = withoutTrailingSlash(std::move(path));
}

bool AppEnvironment::createHomeFolders() const {
    for (const std::string& folder :
         {documentsPath(), temporaryPath(), libraryPath() + "/Preferences"}) {
        if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace tessera
