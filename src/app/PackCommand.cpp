/*
 * Runs the keygen and pack commands: it reads their arguments, hands the work to the packager and
 * reports the outcome. Keygen generates settings in memory and then writes them to one file. Pack
 * collects a PackOptions, settles which bridge script to use, and installs a progress callback and
 * a console sink around packBundle. Progress and problems may share a terminal, so the current
 * progress line is erased before a message or the result is printed. Status 2 means a bad command
 * line, 1 that the work failed.
 */
#include "app/PackCommand.h"

#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/DataFiles.h"
#include "util/Log.h"
#include "widget/Packager.h"

namespace tessera {

namespace {

constexpr const char* kKeygenUsage =
    "Usage: tessera keygen FILE [--force]\n"
    "\n"
    "Writes a new settings file with a fresh random file cipher key, file cipher table\n"
    "and bridge script passphrase, fresh platform server digest texts, and the other\n"
    "settings present but empty. The file is readable by its owner only. Bundles and\n"
    "widgets must be packed with the same settings that run them.\n"
    "\n"
    "  --force   replace FILE if it exists\n"
    "  --help    show this text\n";

constexpr const char* kPackUsage =
    "Usage: tessera pack SRC BUNDLE.app --settings FILE [--encrypt-widgets]\n"
    "                    [--bridge-script FILE]\n"
    "\n"
    "Lays out an application bundle from the source folder SRC:\n"
    "  SRC/Info.json        the information list (needs \"CFBundleIdentifier\")\n"
    "  SRC/widget/          the main widget (with widget/config.xml)\n"
    "  SRC/space/           the space widget, zipped into space/space.zip\n"
    "                       (or SRC/space/space.zip, copied as it is)\n"
    "  SRC/img/             images, copied\n"
    "  SRC/uex/uex.js       the bridge script, stored AES-encrypted (when SRC has none,\n"
    "                       the one installed with this runner)\n"
    "The settings file becomes the bundle's Settings.json. An existing BUNDLE.app is\n"
    "replaced only when the new one is complete.\n"
    "\n"
    "First the source is checked: Info.json, the settings, the bridge script and every\n"
    "widget's config.xml (well-formed, an appId, a start page that exists). Every problem\n"
    "is listed with its file, nothing is written and the exit status is 1. Progress goes\n"
    "to standard output, problems to standard error.\n"
    "\n"
    "  --settings FILE       the settings to pack with (see tessera keygen)\n"
    "  --encrypt-widgets     encrypt the pages (.html, .htm) and wgtRes/payConfig.txt of\n"
    "                        widgets whose config.xml says <obfuscation>true</obfuscation>\n"
    "  --bridge-script FILE  the plain bridge script (default SRC/uex/uex.js, else the\n"
    "                        runner's own)\n"
    "  --help                show this text\n";

// Looks through the whole command line before it is parsed, so `tessera pack --bogus --help` shows
// the help instead of a complaint. It does not know which options take a value, so `--settings
// --help` asks for help too.
bool wantsHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

// One line saying what is wrong with the command line; the exit status 2.
int usageError(const char* command, const std::string& message) {
    std::fprintf(stderr, "tessera %s: %s (see tessera %s --help)\n", command, message.c_str(),
                 command);
    return 2;
}

}  // namespace

int runKeygenCommand(int argc, char** argv) {
    if (wantsHelp(argc, argv)) {
        std::fputs(kKeygenUsage, stdout);
        return 0;
    }
    std::vector<std::string> files;
    // Replacing a file has to be asked for with --force, because bundles packed with the old
    // settings need those same settings to run.
    ExistingFile existing = ExistingFile::Refuse;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--force") {
            existing = ExistingFile::Replace;
        } else if (arg.starts_with("-")) {
            // A lone "-" ends up here as well, so it cannot stand for standard output.
            return usageError("keygen", "unknown option " + std::string(arg));
        } else {
            files.emplace_back(arg);
        }
    }
    // Counted after the loop, so --force may stand before or after the file name.
    if (files.size() != 1) {
        return usageError("keygen", "give exactly one settings file to write");
    }
    // The settings are complete in memory before the file is touched; a failure here leaves an
    // existing file as it was, even with --force.
    auto settings = generateSettings();
    if (!settings) {
        std::fprintf(stderr, "tessera keygen: %s\n", settings.error().c_str());
        return 1;
    }
    Status written = writeSettingsFile(*settings, files.front(), existing);
    if (!written) {
        std::fprintf(stderr, "tessera keygen: %s\n", written.error().c_str());
        return 1;
    }
    // The keys themselves are never printed.
    std::fprintf(stdout, "wrote new settings to %s\n", files.front().c_str());
    return 0;
}

int runPackCommand(int argc, char** argv) {
    if (wantsHelp(argc, argv)) {
        std::fputs(kPackUsage, stdout);
        return 0;
    }
    PackOptions options;
    std::vector<std::string> positional;
    std::optional<std::string> settingsFile;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the argument after the option as its value. `i` is captured by reference, so the
        // loop moves past the value and does not read it again as a positional argument. It
        // returns false when the option is the last argument.
        auto valueOf = [&](std::optional<std::string>& target) -> bool {
            if (i + 1 >= argc) {
                return false;
            }
            target = argv[++i];
            return true;
        };
        if (arg == "--settings") {
            if (!valueOf(settingsFile)) {
                return usageError("pack", "--settings needs a file");
            }
        } else if (arg.starts_with("--settings=")) {
            // 11 is the length of "--settings=", and 16 below that of "--bridge-script=". When
            // both spellings are given, the later one counts.
            settingsFile = std::string(arg.substr(11));
        } else if (arg == "--bridge-script") {
            if (!valueOf(options.bridgeScript)) {
                return usageError("pack", "--bridge-script needs a file");
            }
        } else if (arg.starts_with("--bridge-script=")) {
            options.bridgeScript = std::string(arg.substr(16));
        } else if (arg == "--encrypt-widgets") {
            options.encryption = WidgetEncryption::ObfuscatedWidgets;
        } else if (arg.starts_with("-")) {
            return usageError("pack", "unknown option " + std::string(arg));
        } else {
            positional.emplace_back(arg);
        }
    }
    // The order carries the meaning: the first is the source folder, the second the bundle to
    // write.
    if (positional.size() != 2) {
        return usageError("pack", "give the source folder and the bundle to write");
    }
    if (!settingsFile) {
        return usageError("pack", "--settings FILE is required");
    }
    options.sourceFolder = positional[0];
    options.bundleFolder = positional[1];
    options.settingsFile = *settingsFile;
    // An explicit --bridge-script comes first, then the source folder's own uex/uex.js, then the
    // installed script. When the source folder has one, bridgeScript stays without a value and no
    // path is passed on.
    if (!options.bridgeScript &&
        !g_file_test((options.sourceFolder + "/uex/uex.js").c_str(), G_FILE_TEST_EXISTS)) {
        options.bridgeScript = app::installedBridgeScript();
        if (!options.bridgeScript) {
            // The command line itself was well-formed, so this ends with status 1 and not with a
            // usage error.
            std::fprintf(stderr,
                         "tessera pack: %s/uex/uex.js does not exist and no bridge script is "
                         "installed with this runner; give one with --bridge-script FILE\n",
                         options.sourceFolder.c_str());
            return 1;
        }
    }

    // One progress line, rewritten in place on a terminal; a line now and then otherwise.
    const bool terminal = isatty(fileno(stdout)) != 0;
    options.progress = [terminal](int done, int total, const std::string& path) {
        if (terminal) {
            // The carriage return goes back to the first column and the escape sequence clears to
            // the end of the line, so a short path leaves no rest of a longer one. Without a
            // newline the text could stay in the buffer, hence the flush.
            std::fprintf(stdout, "\r\033[K[%d/%d] %s", done, total, path.c_str());
            std::fflush(stdout);
        } else if (done % 100 == 0 || done == total) {
            // With 250 files, a pipe or log file gets lines at 100, 200 and 250.
            std::fprintf(stdout, "[%d/%d] %s\n", done, total, path.c_str());
        }
    };
    std::fprintf(stdout, "packing %s into %s\n", options.sourceFolder.c_str(),
                 options.bundleFolder.c_str());
    // The readers the tool shares with the running system report every parse; here
    // only what goes wrong is worth a line.
    setConsoleSink([terminal](std::string_view line) {
        // This sink is in place just while packBundle runs. It drops the success lines by their
        // prefix and sends the rest to standard error.
        if (line.starts_with("[XMLparser success]")) {
            return;
        }
        // The progress line has no newline, so a message would be appended to it. It is cleared
        // and flushed first because standard output and standard error are separate streams.
        if (terminal) {
            std::fputs("\r\033[K", stdout);
            std::fflush(stdout);
        }
        // A string_view need not end with a NUL, so the length is passed as the precision, which
        // printf expects as an int.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    auto report = packBundle(options);
    // Taken out on success and failure alike, before the result is looked at.
    setConsoleSink(nullptr);
    // Removes the last progress line, so that the summary or the list of problems starts on an
    // empty line.
    if (terminal) {
        std::fputs("\r\033[K", stdout);
        std::fflush(stdout);
    }
    if (!report) {
        // Every problem found, one a line, each naming its file.
        std::string_view problems = report.error();
        // "a\nb\n" prints two lines: after "b" the remainder is empty and the loop ends, so a
        // final newline adds no blank entry.
        while (!problems.empty()) {
            size_t end = problems.find('\n');
            std::string_view line = problems.substr(0, end);
            std::fprintf(stderr, "tessera pack: %.*s\n", static_cast<int>(line.size()),
                         line.data());
            // Without another newline this was the last problem; computing end + 1 from npos would
            // wrap to 0 and repeat the same line forever.
            problems =
                end == std::string_view::npos ? std::string_view() : problems.substr(end + 1);
        }
        std::fprintf(stderr, "tessera pack: nothing was written to %s\n",
                     options.bundleFolder.c_str());
        return 1;
    }
    std::fprintf(stdout, "packed %s: %d files, %d encrypted\n", options.bundleFolder.c_str(),
                 report->files, report->encrypted);
    return 0;
}

}  // namespace tessera
