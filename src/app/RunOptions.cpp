/*
 * Turns the words of a `tessera run` command line into a RunOptions or one error message, and
 * holds the help text. parseRunOptions makes one pass from left to right: an option that takes a
 * value also consumes the word after it, and bare words fill the bundle first and the launch URL
 * second. Device sizes and device tokens are converted as they are read, so a bad one ends the
 * pass at once. Checks that need the whole line come after the pass. Paths are stored as written
 * and not looked up here.
 */
#include "app/RunOptions.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "app/shell/PushNotifications.h"

namespace tessera::app {

// The figures in this text are typed by hand: 500 and 60 repeat the initialisers in RunOptions,
// and the two screen sizes repeat parseDevice, so a change in either place has to be made here as
// well.
const char* const kRunUsage =
    "Usage: tessera run BUNDLE|SRC [URI] [options]\n"
    "\n"
    "Runs an application bundle (a Name.app folder) in a window. A source folder (as\n"
    "tessera new writes it: Info.json, widget/, no Settings.json) is first packed into\n"
    "a folder of the user's cache with SRC/settings.json (or --settings) and run from\n"
    "there. One application runs per bundle and home: a second run hands its URI, --push\n"
    "and --device-token to the running one and exits. The URI (myapp://...) reaches the\n"
    "application as a launch URL once its front page has loaded.\n"
    "\n"
    "The pages' console (console.log and the rest, and uncaught errors with their file\n"
    "and line) is printed on standard error, each line starting with the name of the\n"
    "window whose page wrote it (the main window is \"root\").\n"
    "\n"
    "Options:\n"
    "  --home DIR            the application's home (Documents/, tmp/, Library/);\n"
    "                        default $XDG_DATA_HOME/tessera/<bundle identifier>\n"
    "  --device PROFILE      phone (320x480, the default), tablet (768x1024) or WxH\n"
    "  --settings FILE       settings that override the bundle's Settings.json\n"
    "  --screenshot FILE     write a PNG of the window once the front page has loaded\n"
    "  --screenshot-delay MS how long after the start page's load the picture is taken\n"
    "                        (500)\n"
    "  --exit-after-load     quit once the front page has loaded (after the screenshot);\n"
    "                        exit with status 1 and the reason when it fails to load\n"
    "  --load-timeout SECS   how long --exit-after-load waits for the front page (60)\n"
    "  --open-url URL        the same as URI: a link of one of the application's schemes\n"
    "  --inspect             enable WebKit's inspector\n"
    "  --trace-bridge        print every command dispatched and every statement evaluated\n"
    "                        (traced values may hold secrets)\n"
    "  --watch               with a source folder: pack it again and reload the front\n"
    "                        page whenever one of its files changes\n"
    "  --quiet               do not print the pages' console\n"
    "  --verbose             also print the system's own log (database, XML reader, path\n"
    "                        resolution, platform server requests)\n"
    "  --push FILE           hand the JSON payload in FILE to the application as a push\n"
    "                        notification (a file that cannot be read or is not JSON: status 1)\n"
    "  --device-token HEX    register HEX (an even count of hex digits) as the device token\n"
    "  -h, --help            show this help\n"
    "\n"
    "A folder that is not a packed bundle, a bundle whose bridge script does not decrypt\n"
    "with the settings in use, and a main widget without a start page are refused with\n"
    "exit status 1.\n";

namespace {

// "myapp://x", "tel:1": a scheme of a letter, then letters, digits, "+", "-" or ".", then
// ":". A bundle path never reads like that unless it is written so on purpose.
bool hasUriScheme(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<DeviceProfile> parseDevice(const std::string& text) {
    if (text == "phone") {
        return DeviceProfile{320, 480};
    }
    if (text == "tablet") {
        return DeviceProfile{768, 1024};
    }
    int width = 0;
    int height = 0;
    char trailing = 0;
    // The %c catches anything after the height, so exactly two conversions means that nothing
    // follows it: "360x640" gives 2 and passes, while "360x640p" gives 3 and "360x" gives 1, and
    // both are refused.
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &trailing) == 2 && width > 0 &&
        height > 0 && width <= 8192 && height <= 8192) {
        return DeviceProfile{width, height};
    }
    return std::nullopt;
}

// An error leaves the options read before it in `options`. `help` is set to true here but not to
// false, so the caller has to clear it first and test it before using the options: help returns
// the same empty result as success, perhaps with no bundle.
std::optional<std::string> parseRunOptions(int argc, char** argv, RunOptions& options, bool& help) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the word after the option as it stands, even one that begins with a dash, and
        // moves `i` past it so that the loop does not read it again. Nothing comes back when the
        // option is the last word.
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            (void)name;
            return std::string(argv[++i]);
        };
        if (arg == "-h" || arg == "--help") {
            help = true;
            return std::nullopt;
        } else if (arg == "--screenshot-delay") {
            auto v = value("--screenshot-delay");
            if (!v) {
                return "--screenshot-delay needs a value";
            }
            char* end = nullptr;
            long delay = std::strtol(v->c_str(), &end, 10);
            // strtol stops where the number ends, so `end` must have reached the terminator:
            // "500ms" stops at "m" and is refused. An empty value would pass that test as 0, hence
            // the check for it. A number too large for long comes back as LONG_MAX, outside the
            // range.
            if (v->empty() || *end != '\0' || delay < 0 || delay > 600000) {
                return "--screenshot-delay takes milliseconds from 0 to 600000, got '" + *v + "'";
            }
            options.screenshotDelayMs = static_cast<int>(delay);
        } else if (arg == "--load-timeout") {
            auto v = value("--load-timeout");
            if (!v) {
                return "--load-timeout needs a value";
            }
            char* end = nullptr;
            long seconds = std::strtol(v->c_str(), &end, 10);
            if (v->empty() || *end != '\0' || seconds < 1 || seconds > 3600) {
                return "--load-timeout takes seconds from 1 to 3600, got '" + *v + "'";
            }
            options.loadTimeoutSeconds = static_cast<int>(seconds);
        } else if (arg == "--open-url") {
            auto v = value("--open-url");
            if (!v) {
                return "--open-url needs a value";
            }
            // The same as the URI after the bundle: the packaged launcher names it.
            if (!options.launchUrl.empty() && options.launchUrl != *v) {
                return "only one URI can be opened, got '" + options.launchUrl + "' and '" + *v +
                       "'";
            }
            options.launchUrl = *v;
        } else if (arg == "--home" || arg == "--settings" || arg == "--screenshot" ||
                   arg == "--device") {
            auto v = value(arg.c_str());
            if (!v) {
                return arg + " needs a value";
            }
            if (arg == "--home") {
                options.home = *v;
            } else if (arg == "--settings") {
                options.settings = *v;
            } else if (arg == "--screenshot") {
                options.screenshot = *v;
            } else {
                auto device = parseDevice(*v);
                if (!device) {
                    return "--device takes phone, tablet or WxH (for example 360x640), not '" + *v +
                           "'";
                }
                options.device = *device;
            }
        } else if (arg == "--push") {
            auto v = value("--push");
            if (!v) {
                return "--push needs a value";
            }
            options.pushFile = *v;
        } else if (arg == "--device-token") {
            auto v = value("--device-token");
            if (!v) {
                return "--device-token needs a value";
            }
            // Checked and rewritten in one step: nothing comes back for a bad token, and a good
            // one is stored in the form returned, not as the digits typed.
            std::optional<std::string> description = PushNotifications::tokenDescription(*v);
            if (!description) {
                return "--device-token takes an even count of hexadecimal digits, not '" + *v + "'";
            }
            options.deviceToken = *description;
        } else if (arg == "--exit-after-load") {
            options.exitAfterLoad = true;
        } else if (arg == "--inspect") {
            options.inspect = true;
        } else if (arg == "--trace-bridge") {
            options.traceBridge = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--watch") {
            options.watch = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // Reached after the known options have been tried. A lone "-" ends here too, and a
            // path that begins with a dash has to be written "./-name".
            return "unknown option " + arg;
        } else if (options.bundle.empty()) {
            // The first bare word is the bundle whatever it looks like, so a URI on its own is
            // taken as a bundle path.
            options.bundle = arg;
        } else if (options.launchUrl.empty() && hasUriScheme(arg)) {
            options.launchUrl = arg;
        } else if (!options.launchUrl.empty()) {
            return "only one URI can be opened, got '" + options.launchUrl + "' and '" + arg + "'";
        } else {
            return "only one bundle can be run, got '" + options.bundle + "' and '" + arg + "'";
        }
    }
    // Asked after the loop because the bundle may follow the options, as in `run --quiet My.app`.
    if (options.bundle.empty()) {
        return "no bundle given";
    }
    // Both flags are known only now, so either order on the line is caught.
    if (options.quiet && options.verbose) {
        return "--quiet and --verbose cannot be used together";
    }
    return std::nullopt;
}

}  // namespace tessera::app
