#pragma once

#include <optional>
#include <string>

#include "util/AppEnvironment.h"

namespace tessera::app {

// What `tessera run` was asked to do.
struct RunOptions {
    std::string bundle;
    std::string home;
    DeviceProfile device;
    std::string settings;
    std::string screenshot;
    int screenshotDelayMs = 500;
    bool exitAfterLoad = false;
    // How long --exit-after-load waits for the start page before it gives up.
    int loadTimeoutSeconds = 60;
    bool inspect = false;
    bool traceBridge = false;
    // The URL the application is opened with (tessera run BUNDLE URI); empty: none.
    std::string launchUrl;
    // A file whose JSON text is handed to the application as a push notification.
    std::string pushFile;
    // A device token to register, in its description form "<xxxxxxxx ...>".
    std::string deviceToken;
    // The pages' console lines are not printed.
    bool quiet = false;
    // The system's own log lines (the developer log) are printed too.
    bool verbose = false;
    // A source folder is packed again, and the front page reloaded, when its files change.
    bool watch = false;
    // The source folder that `bundle` was packed from, when the run started from one.
    std::string source;
    // The settings that source is packed with.
    std::string sourceSettings;
};

// The help text of `tessera run`.
extern const char* const kRunUsage;

// phone, tablet or WidthxHeight (each from 1 to 8192); nothing for anything else.
std::optional<DeviceProfile> parseDevice(const std::string& text);

// Reads the arguments after `run` (argv[0] is the command's own name). Returns an error
// message, or nothing when the options are good; `help` tells that -h or --help came
// first, and the options after it were not read.
std::optional<std::string> parseRunOptions(int argc, char** argv, RunOptions& options, bool& help);

}  // namespace tessera::app
