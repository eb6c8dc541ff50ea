/*
 * Lets a source folder be run like a bundle: tells the two apart, packs the source into a cache
 * folder worked out from its path, and formats the page console's lines for the terminal.
 * packSourceForRun gets its target from runCacheBundle, so repeated runs of one source pack into
 * the same place.
 */
#include "app/SourceRun.h"

#include <glib.h>

#include "app/DataFiles.h"
#include "util/GLibPtr.h"
#include "util/Log.h"
#include "widget/Packager.h"

namespace tessera::app {

namespace {

bool exists(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

}  // namespace

bool isSourceFolder(const std::string& folder) {
    return exists(folder + "/Info.json") && exists(folder + "/widget/config.xml") &&
           !exists(folder + "/Settings.json");
}

std::string runCacheBundle(const std::string& sourceFolder) {
    // Made absolute first, so that "demo", "./demo" and the full path give one digest; symbolic
    // links are not resolved.
    GUniqueString canonical(g_canonicalize_filename(sourceFolder.c_str(), nullptr));
    GUniqueString digest(g_compute_checksum_for_string(G_CHECKSUM_SHA256, canonical.get(), -1));
    GUniqueString name(g_path_get_basename(canonical.get()));
    // For /home/u/demo the result ends in demo.app, inside a folder named by the first 16 hex
    // digits of the digest.
    return std::string(g_get_user_cache_dir()) + "/tessera/run/" +
           std::string(digest.get()).substr(0, 16) + "/" + name.get() + ".app";
}

Result<std::string> packSourceForRun(const std::string& sourceFolder,
                                     const std::string& settingsFile) {
    PackOptions options;
    options.sourceFolder = sourceFolder;
    options.bundleFolder = runCacheBundle(sourceFolder);
    options.settingsFile = settingsFile;
    // A source that brings its own uex/uex.js needs no installed script, so a missing one is an
    // error only without it.
    if (!exists(sourceFolder + "/uex/uex.js")) {
        options.bridgeScript = installedBridgeScript();
        if (!options.bridgeScript) {
            return Error{"no bridge script is installed with this runner"};
        }
    }
    GUniqueString parent(g_path_get_dirname(options.bundleFolder.c_str()));
    if (g_mkdir_with_parents(parent.get(), 0700) != 0) {
        return Error{std::string("cannot make the cache folder ") + parent.get()};
    }
    // The packer reports every parse it makes; a run shows them only with --verbose.
    auto report = packBundle(options);
    if (!report) {
        return Error{report.error()};
    }
    return options.bundleFolder;
}

std::string pageConsoleLine(std::string_view view, const ConsoleMessage& message,
                            const std::string& bundleFolder) {
    std::string line = std::string(view) + ": ";
    if (message.level == "warn") {
        line += "warning: ";
    } else if (message.level == "error") {
        line += "error: ";
    } else if (message.level == "uncaught") {
        line += "uncaught error: ";
    }
    line += message.text;
    if (!message.source.empty()) {
        std::string source = message.source;
        GUniqueString bundleUri(g_filename_to_uri(bundleFolder.c_str(), nullptr, nullptr));
        const std::string prefix = bundleUri ? std::string(bundleUri.get()) + "/" : std::string();
        // The prefix ends in a slash, so a neighbour such as demo.app2 is not cut. It is empty
        // when no URI can be made, as for a relative bundle path, and the source is then shown
        // whole.
        if (!prefix.empty() && source.starts_with(prefix)) {
            source = source.substr(prefix.size());
        }
        // A line of 0 or less counts as unknown and is left out: "(widget/a.js:12)" against
        // "(widget/a.js)".
        line += " (" + source + (message.line > 0 ? ":" + std::to_string(message.line) : "") + ")";
    }
    return line;
}

}  // namespace tessera::app
