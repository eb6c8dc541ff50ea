/*
 * Keeps the process-wide record of the bundle folder, the home folder, the information list and
 * the settings. loadBundle gathers all of it in locals and stores it only after the last check
 * that can fail, so a failed load leaves the earlier environment as it was. It creates no folders:
 * createHomeFolders does that from the stored home path, which therefore has to be set first.
 */
#include "util/AppEnvironment.h"

#include <glib.h>
#include <glib/gstdio.h>

#include "util/GLibPtr.h"
#include "util/Log.h"

namespace tessera {

namespace {

// A lone "/" survives because the loop stops at one character: "/data/app//" becomes "/data/app".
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

// Folders that already exist count as success, so repeated calls are harmless. The first failure
// ends the loop and leaves the folders made before it in place.
bool AppEnvironment::createHomeFolders() const {
    for (const std::string& folder :
         {documentsPath(), temporaryPath(), libraryPath() + "/Preferences"}) {
        if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
            return false;
        }
    }
    return true;
}

Result<std::string> AppEnvironment::defaultHomePath(const std::string& bundleIdentifier) {
    // The identifier becomes one folder name; anything that would step elsewhere is
    // refused rather than adjusted.
    if (bundleIdentifier.empty() || bundleIdentifier == "." || bundleIdentifier == ".." ||
        bundleIdentifier.find('/') != std::string::npos ||
        bundleIdentifier.find('\0') != std::string::npos) {
        return Error{"the bundle identifier \"" + bundleIdentifier +
                     "\" cannot name the application's home folder"};
    }
    GUniqueString path(
        g_build_filename(g_get_user_data_dir(), "tessera", bundleIdentifier.c_str(), nullptr));
    return std::string(path.get());
}

Status AppEnvironment::loadBundle(const std::string& bundlePath,
                                  const std::optional<std::string>& home,
                                  const std::optional<std::string>& settingsFile) {
    if (!g_file_test(bundlePath.c_str(), G_FILE_TEST_IS_DIR)) {
        return Error{"the bundle " + bundlePath + " is not a folder"};
    }
    auto info = InfoList::fromFile(bundlePath + "/Info.json");
    if (!info) {
        return Error{info.error()};
    }
    std::string homeFolder;
    if (home) {
        homeFolder = *home;
    } else {
        // The identifier matters only here, so a bundle without one still loads when the home is
        // given.
        auto identifier = info->bundleIdentifier();
        if (!identifier) {
            return Error{"the information list of " + bundlePath +
                         " has no \"CFBundleIdentifier\"; give the home folder with --home"};
        }
        auto path = defaultHomePath(*identifier);
        if (!path) {
            return Error{path.error()};
        }
        homeFolder = *path;
    }

    Settings settings;
    std::string bundled = bundlePath + "/Settings.json";
    // A bundle without this file is normal and keeps the default settings without a message.
    if (g_file_test(bundled.c_str(), G_FILE_TEST_EXISTS)) {
        auto read = Settings::fromFile(bundled);
        if (read) {
            settings = std::move(read).value();
        } else {
            consoleLog(read.error());
        }
    }
    if (settingsFile) {
        auto read = Settings::fromFile(*settingsFile);
        if (!read) {
            return Error{read.error()};
        }
        settings.overrideWith(*read);
    }
    // Must run before the settings are moved into the member below.
    for (const std::string& problem : settings.problems()) {
        consoleLog(problem);
    }

    // The setters trim trailing slashes, so "/opt/app/" is stored as "/opt/app".
    setBundlePath(bundlePath);
    setHomePath(homeFolder);
    infoList_ = std::move(info).value();
    settings_ = std::move(settings);
    return Ok{};
}

}  // namespace tessera
