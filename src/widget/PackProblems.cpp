// The check before a pack: every problem of the source and the target (packProblems of
// widget/Packager.h).
#include <glib.h>

#include <algorithm>
#include <vector>

#include "util/GLibPtr.h"
#include "util/TextCoding.h"
#include "widget/BundleCheck.h"
#include "widget/PackSource.h"
#include "widget/Packager.h"
#include "widget/ReqData.h"

namespace tessera {

namespace {

using packing::isFile;
using packing::isFolder;

bool isReplaceableBundle(const std::string& path) {
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        return true;
    }
    if (!isFolder(path)) {
        return false;
    }
    if (isFile(path + "/Info.json")) {
        return true;
    }
    GUniquePtr<GDir> dir(g_dir_open(path.c_str(), 0, nullptr));
    return dir && g_dir_read_name(dir.get()) == nullptr;
}

}  // namespace

std::vector<std::string> packProblems(const PackOptions& options) {
    if (!isFolder(options.sourceFolder)) {
        return {options.sourceFolder + ": is not a folder"};
    }
    std::vector<std::string> problems;
    if (auto settings = Settings::fromFile(options.settingsFile); !settings) {
        problems.push_back(settings.error());
    } else {
        // The faulty settings, and the missing ones packing needs.
        std::vector<std::string> found = settings->problems();
        auto need = [&](const auto& setting) {
            if (!setting && std::find(found.begin(), found.end(), setting.error()) == found.end()) {
                found.push_back(setting.error());
            }
        };
        need(settings->bridgeScriptPassphrase());
        if (options.encryption == WidgetEncryption::ObfuscatedWidgets) {
            need(settings->fileCipherKey());
            need(settings->fileCipherTable());
        }
        for (const std::string& problem : found) {
            problems.push_back(options.settingsFile + ": " + problem);
        }
    }
    for (std::string& problem : sourceFolderProblems(options.sourceFolder)) {
        problems.push_back(std::move(problem));
    }
    const std::string bridgeScript = packing::bridgeScriptOf(options);
    if (!g_file_test(bridgeScript.c_str(), G_FILE_TEST_EXISTS)) {
        problems.push_back(bridgeScript + ": the bridge script does not exist");
    } else if (std::optional<std::string> script = readWholeFile(bridgeScript);
               !script || !isValidUtf8(*script)) {
        problems.push_back(bridgeScript + ": the bridge script cannot be read as UTF-8 text");
    }
    const std::string bundle = packing::bundleFolderOf(options);
    if (!isReplaceableBundle(bundle)) {
        problems.push_back(bundle + ": exists and is not a bundle; it is left as it is");
    }
    return problems;
}

}  // namespace tessera
