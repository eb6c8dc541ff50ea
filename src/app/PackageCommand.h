#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessera::app {

// `tessera package BUNDLE.app --deb [--output DIR]`: a Debian package of one application.
// argv[0] is the subcommand name. Returns the process exit status.
int runPackageCommand(int argc, char** argv);

// What a package is made of, read from the bundle's Info.json.
struct AppPackage {
    std::string id;                    // CFBundleIdentifier
    std::string packageName;           // the Debian package: the identifier in lower case
    std::string name;                  // CFBundleName
    std::string version;               // CFBundleShortVersionString, tessera_version or 1.0.0
    std::string summary;               // summary
    std::string license;               // license (SPDX), LicenseRef-proprietary
    std::string icon;                  // icon, relative to the bundle (may be empty)
    std::vector<std::string> schemes;  // CFBundleURLTypes' CFBundleURLSchemes
};

// A text from outside made fit for one line of a desktop entry or a control file:
// control characters become spaces, and the ends are trimmed.
std::string oneLine(std::string_view text);

// Reads and checks the bundle's Info.json; every problem, one a line, when it is not fit
// to be packaged.
std::optional<AppPackage> readAppPackage(const std::string& bundle, std::string& problems);

// The files of the package, as text.
std::string desktopEntry(const AppPackage& app);
std::string metainfo(const AppPackage& app, const std::string& date);
std::string launcher(const AppPackage& app, const std::string& installedBundle);
std::string controlFile(const AppPackage& app, const std::string& runnerVersion);

}  // namespace tessera::app
