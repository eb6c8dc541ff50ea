/*
 * Installs or removes the desktop entry of one bundle. The command line is parsed first, then the
 * bundle is loaded into the shared AppEnvironment, from which the application id, name, icon and
 * URL schemes are read. The id names the .desktop file, so installing and uninstalling find the
 * same file only when given the same home. On install the file is written before the schemes are
 * associated, because the association looks the entry up in the desktop's list of applications.
 * Helpers hand failures back as text, and the command turns them into an exit code.
 */
#include "app/DesktopEntryCommand.h"

#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/DesktopEntry.h"
#include "app/shell/LaunchDeliveries.h"
#include "util/AppEnvironment.h"
#include "util/GLibPtr.h"

namespace tessera::app {

namespace {

constexpr const char* kUsage =
    "Usage: tessera install-desktop-entry BUNDLE [--home DIR] [--uninstall]\n"
    "\n"
    "Writes a desktop entry for the bundle into $XDG_DATA_HOME/applications, so the\n"
    "desktop lists the application (phone shells too) and opens the bundle's URL schemes\n"
    "(CFBundleURLSchemes of Info.json) with it: `gio open myapp://...` reaches the running\n"
    "application, or starts it. The file is named after the application id, which depends\n"
    "on the home: give the --home the application runs with.\n"
    "\n"
    "  --home DIR    the application's home (default: its default home)\n"
    "  --uninstall   remove the entry instead\n"
    "  -h, --help    show this help\n";

// Exit code 2 means the command line was wrong, so the usage text follows the message; fail()
// returns 1 for work that could not be done.
int usageError(const std::string& message) {
    std::fprintf(stderr, "tessera install-desktop-entry: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "tessera install-desktop-entry: %s\n", message.c_str());
    return 1;
}

// A desktop entry is launched from some other working directory, so relative paths must be
// resolved now. This works on the text alone: the path need not exist and symbolic links stay as
// they are.
std::string absolutePath(const std::string& path) {
    GUniqueString canonical(g_canonicalize_filename(path.c_str(), nullptr));
    return canonical.get();
}

// If the link cannot be read, the bare name is left for the launcher to find on PATH.
std::string ownExecutable() {
    GUniqueString path(g_file_read_link("/proc/self/exe", nullptr));
    return path ? path.get() : "tessera";
}

// The bundle's icon: "CFBundleIconFile" of Info.json (in the bundle), else icon.png.
std::string bundleIcon(const AppEnvironment& environment) {
    std::optional<std::string> named = environment.infoList().text("CFBundleIconFile");
    const std::string icon = environment.bundlePath() + "/" + named.value_or("icon.png");
    // A named icon that is missing gives an empty string; icon.png is not tried in its place.
    return g_file_test(icon.c_str(), G_FILE_TEST_IS_REGULAR) ? icon : std::string();
}

// The desktop's own record of which application opens what (mimeapps.list): the entry's
// MimeType alone is not read by every launcher. The entry becomes the handler of each
// scheme that has none yet; a scheme another application already handles keeps it, and
// the entry is only added as one that can open it.
std::optional<std::string> associateSchemes(const std::string& desktopId,
                                            const std::vector<std::string>& schemes) {
    GRefPtr<GAppInfo> app;
    GList* all = g_app_info_get_all();
    for (GList* item = all; item; item = item->next) {
        auto* info = G_APP_INFO(item->data);
        if (!app && g_strcmp0(g_app_info_get_id(info), desktopId.c_str()) == 0) {
            // Takes a reference of its own, since freeing the list below drops the list's
            // reference to every item.
            app = retainGRef(info);
        }
    }
    g_list_free_full(all, g_object_unref);
    if (!app) {
        return "the desktop does not list the new entry " + desktopId;
    }
    for (const std::string& scheme : schemes) {
        const std::string type = "x-scheme-handler/" + scheme;
        GRefPtr<GAppInfo> current = adoptGRef(g_app_info_get_default_for_type(type.c_str(), FALSE));
        GErrorOut error;
        // With no current handler, or when this entry already is the handler, it is set as the
        // default, so a repeated install ends in the same state. Otherwise it is only added.
        const bool associated =
            current && !g_app_info_equal(current.get(), app.get())
                ? g_app_info_add_supports_type(app.get(), type.c_str(), error.out())
                : g_app_info_set_as_default_for_type(app.get(), type.c_str(), error.out());
        // Stops at the first failure; schemes handled earlier in the loop stay registered.
        if (!associated) {
            return "cannot register the scheme " + scheme + ": " + error.message();
        }
    }
    return std::nullopt;
}

}  // namespace

int runDesktopEntryCommand(int argc, char** argv) {
    std::string bundle;
    std::string home;
    bool uninstall = false;
    // Arguments are handled from left to right, so --help after a faulty option is not reached.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--uninstall") {
            uninstall = true;
        } else if (arg == "--home") {
            if (i + 1 >= argc) {
                return usageError("--home needs a value");
            }
            // Advancing i consumes the value, which would otherwise be read as the bundle on the
            // next turn.
            home = argv[++i];
        } else if (arg.starts_with("-")) {
            return usageError("unknown option " + std::string(arg));
        } else if (bundle.empty()) {
            bundle = arg;
        } else {
            return usageError("only one bundle can be given");
        }
    }
    if (bundle.empty()) {
        return usageError("no bundle given");
    }
    bundle = absolutePath(bundle);
    AppEnvironment& environment = AppEnvironment::current();
    // Without --home, no value is passed and the environment settles the home itself.
    if (Status loaded = environment.loadBundle(
            bundle, home.empty() ? std::nullopt : std::optional<std::string>(absolutePath(home)),
            std::nullopt);
        !loaded) {
        return fail(loaded.error());
    }
    // The application id holds the home's real path, so the home must exist.
    if (!environment.createHomeFolders()) {
        return fail("cannot create the home folder '" + environment.homePath() + "'");
    }
    const std::string id = applicationIdFor(environment);
    const std::string folder = std::string(g_get_user_data_dir()) + "/applications";
    const std::string file = folder + "/" + id + ".desktop";

    if (uninstall) {
        // The user's choices for the application's own schemes go with it.
        for (const std::string& scheme : environment.infoList().urlSchemes()) {
            g_app_info_reset_type_associations(("x-scheme-handler/" + scheme).c_str());
        }
        // A file that was already gone is no failure, so uninstalling twice succeeds; only one
        // that is still there is reported.
        if (g_remove(file.c_str()) != 0 && g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) {
            return fail("cannot remove '" + file + "'");
        }
        std::printf("%s\n", file.c_str());
        return 0;
    }
    std::vector<std::string> command{ownExecutable(), "run", bundle};
    // The home is written into the launch command only when it was given; otherwise the launched
    // application settles its default home again at each start.
    if (!home.empty()) {
        command.push_back("--home");
        command.push_back(environment.homePath());
    }
    DesktopEntry entry{id, environment.infoList().bundleName().value_or(id), command,
                       environment.infoList().urlSchemes(), bundleIcon(environment)};
    const std::string text = entry.text();
    GErrorOut error;
    // If the folder cannot be made, the write is not attempted and error stays unset, which is why
    // the message below checks it before adding the detail.
    if (g_mkdir_with_parents(folder.c_str(), 0755) != 0 ||
        !g_file_set_contents(file.c_str(), text.data(), static_cast<gssize>(text.size()),
                             error.out())) {
        return fail("cannot write '" + file + "'" +
                    (error.get() ? std::string(": ") + error.message() : std::string()));
    }
    // The lookup compares full desktop ids, so the suffix is needed. If this step fails, the entry
    // file written above remains and the command still returns 1.
    if (auto problem = associateSchemes(id + ".desktop", entry.schemes)) {
        return fail(*problem);
    }
    std::printf("%s\n", file.c_str());
    return 0;
}

}  // namespace tessera::app
