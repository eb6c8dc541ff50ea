#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "util/Result.h"
#include "util/Settings.h"

namespace tessera {

enum class WidgetEncryption { Off, ObfuscatedWidgets };

struct PackOptions {
    std::string sourceFolder;  // widget/, space/ (a widget folder or space.zip), img/, Info.json
    std::string bundleFolder;  // the Name.app folder to produce
    std::string settingsFile;  // the settings the bundle ships with
    // The plain bridge script; by default uex/uex.js in the source folder.
    std::optional<std::string> bridgeScript;
    WidgetEncryption encryption = WidgetEncryption::Off;
    // Told each file as it is laid out: (done, total, relative path).
    std::function<void(int, int, const std::string&)> progress;
};

struct PackReport {
    int files = 0;
    int encrypted = 0;
};

// Lays out an application bundle from a source folder:
//  - Info.json (checked) and Settings.json (the given settings);
//  - widget/ (the main widget with its plug-in widgets) and img/, copied;
//  - space/space.zip, zipped from a space/ widget folder (or copied when the source
//    already holds space/space.zip);
//  - uex/uex.js, the bridge script encrypted with the bridge passphrase.
// With widget encryption on, the pages (.html, .htm) and the payment configuration
// (wgtRes/payConfig.txt) of every widget whose config.xml says obfuscation "true" are
// enciphered into the marker format. Scripts, styles and images stay plain: the web
// engine loads them directly and could not read them otherwise.
//
// Before anything is written the source is checked (packProblems); when anything is wrong
// the error lists every problem, one a line, and nothing is written.
//
// The bundle is built beside the target and moved into place at the end, so a failed
// pack leaves an earlier bundle untouched. A target that exists and is not a bundle (no
// Info.json) and not empty is never replaced.
Result<PackReport> packBundle(const PackOptions& options);

// Everything that keeps the source from being packed, one line each with the file it is
// in: the settings file, Info.json, every widget's config.xml and start page (the main
// widget, the space widget folder and their plug-in widgets), the bridge script, and a
// target that must not be replaced.
std::vector<std::string> packProblems(const PackOptions& options);

// A fresh set of settings: a random file cipher key, a random initial table (a
// permutation), a random bridge passphrase and random digest texts, with the other keys
// present and empty (or their defaults) for the user to fill in.
Result<Settings> generateSettings();

enum class ExistingFile { Refuse, Replace };
// Writes settings to a file readable only by its owner; refuses an existing file unless
// told to replace it.
Status writeSettingsFile(const Settings& settings, const std::string& path, ExistingFile existing);

}  // namespace tessera
