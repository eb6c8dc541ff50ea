#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/Settings.h"
#include "widget/WWidget.h"

namespace tessera {

// Checks that let the tools refuse a bad widget or bundle with a clear message instead
// of running it into a page that never loads. Each problem is one line naming the file
// it is in ("SRC/widget/config.xml: names no start page ...").

// The problems of one widget folder: its config.xml is missing, unreadable or not
// well-formed, names no appId (or one that cannot name a folder), names no start page,
// or names a start page inside the widget that does not exist.
std::vector<std::string> widgetProblems(const std::string& widgetFolder);

// The problems of a source folder before it is packed: its Info.json (readable JSON with a
// "CFBundleIdentifier" text), the main widget (widget/), the space widget when it is a
// folder (space/), and the plug-in widgets of both (plugin/<appId> with a config.xml).
std::vector<std::string> sourceFolderProblems(const std::string& sourceFolder);

// Why a folder is not a packed bundle (no Info.json, no bridge script, or a bridge script
// that is plain text, as in a source folder); nothing when it is one.
std::optional<std::string> packedBundleProblem(const std::string& bundleFolder);

// Why the bundle's bridge script does not decrypt with the settings; nothing when it does.
// `settingsOrigin` names where the settings came from, for the message.
std::optional<std::string> bridgeScriptProblem(const std::string& bundleFolder,
                                               const Settings& settings,
                                               const std::string& settingsOrigin);

// Why the bundle's main widget cannot show a start page: no config.xml, none named, or a
// start page inside the bundle that does not exist. Nothing when it can.
std::optional<std::string> mainWidgetStartProblem(const std::string& bundleFolder);

// Whether a completed record has a start page that can be loaded: a web address, or a
// file that exists. A record without a start page has none.
bool hasLoadableStartPage(const WWidget& widget);

}  // namespace tessera
