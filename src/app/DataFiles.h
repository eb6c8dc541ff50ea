#pragma once

#include <optional>
#include <string>

namespace tessera::app {

// The version of this runner, as `tessera --version` prints it.
const char* runnerVersion();

// The folder of the files the runner ships with: the bridge script (uex.js), the page
// typings (types/tessera.d.ts) and the template of `tessera new` (template/). In a build
// tree it is resources/ next to the executable; installed, PREFIX/share/tessera. No value
// when neither holds the bridge script.
std::optional<std::string> dataFolder();

// The bridge script the runner ships with, or no value.
std::optional<std::string> installedBridgeScript();

}  // namespace tessera::app
