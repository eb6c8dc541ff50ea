#include "app/DataFiles.h"

#include <glib.h>

#include <string>

#include "util/GLibPtr.h"

#ifndef TESSERA_VERSION
#define TESSERA_VERSION "unknown"
#endif
#ifndef TESSERA_DATA_DIR
#define TESSERA_DATA_DIR ""
#endif

namespace tessera::app {

namespace {

// The folder of the running executable, from /proc/self/exe.
std::string executableFolder() {
    GUniqueString target(g_file_read_link("/proc/self/exe", nullptr));
    if (!target) {
        return {};
    }
    GUniqueString folder(g_path_get_dirname(target.get()));
    return folder.get();
}

bool holdsBridgeScript(const std::string& folder) {
    return !folder.empty() && g_file_test((folder + "/uex.js").c_str(), G_FILE_TEST_IS_REGULAR);
}

}  // namespace

const char* runnerVersion() {
    return TESSERA_VERSION;
}

std::optional<std::string> dataFolder() {
    const std::string executable = executableFolder();
    // A build tree first, then the prefix the executable is installed in (which may have
    // been moved), then the prefix it was configured for.
    for (const std::string& folder : {executable + "/resources", executable + "/../share/tessera",
                                      std::string(TESSERA_DATA_DIR)}) {
        if (holdsBridgeScript(folder)) {
            GUniqueString canonical(g_canonicalize_filename(folder.c_str(), nullptr));
            return std::string(canonical.get());
        }
    }
    return std::nullopt;
}

std::optional<std::string> installedBridgeScript() {
    std::optional<std::string> folder = dataFolder();
    if (!folder) {
        return std::nullopt;
    }
    return *folder + "/uex.js";
}

}  // namespace tessera::app
