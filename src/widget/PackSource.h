#pragma once

// What the check and the pack of widget/Packager.h both ask of a source and a target.

#include <glib.h>

#include <string>

#include "widget/Packager.h"

namespace tessera::packing {

inline bool isFolder(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
}

inline bool isFile(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
}

// The bundle folder to produce, without trailing slashes.
inline std::string bundleFolderOf(const PackOptions& options) {
    std::string bundle = options.bundleFolder;
    while (bundle.size() > 1 && bundle.back() == '/') {
        bundle.pop_back();
    }
    return bundle;
}

// The plain bridge script: the one given, or uex/uex.js of the source folder.
inline std::string bridgeScriptOf(const PackOptions& options) {
    return options.bridgeScript.value_or(options.sourceFolder + "/uex/uex.js");
}

}  // namespace tessera::packing
