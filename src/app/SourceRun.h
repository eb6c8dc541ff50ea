#pragma once

#include <string>

#include "platform/WebContent.h"
#include "util/Result.h"

namespace tessera::app {

// A source folder as `tessera new` writes it (Info.json and widget/config.xml, no
// Settings.json), as opposed to a packed bundle.
bool isSourceFolder(const std::string& folder);

// Where `tessera run SRC` packs SRC: a folder of the user's cache named after SRC's
// absolute path, so two sources never share one and a source always gets the same.
std::string runCacheBundle(const std::string& sourceFolder);

// Packs the source folder into its cache bundle with the settings file, quietly; the
// bundle path, or every problem the packer found.
Result<std::string> packSourceForRun(const std::string& sourceFolder,
                                     const std::string& settingsFile);

// One line of the page console as the terminal shows it: the view's name, the level when
// it is not a plain log line, the text and where it came from (relative to the bundle
// when the script is one of its files).
std::string pageConsoleLine(std::string_view view, const ConsoleMessage& message,
                            const std::string& bundleFolder);

}  // namespace tessera::app
