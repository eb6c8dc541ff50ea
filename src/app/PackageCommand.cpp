/*
 * Builds a Debian package from a packed bundle by laying out the installed file tree in a
 * temporary folder and running dpkg-deb on it. The bundle is checked and its details are read
 * before anything is written; those details then name the files and fill their texts. The bundle,
 * the icon and the generated texts go below one root folder, whose modes are set before the build
 * because they end up in the package. Failures while the tree is filled or built remove the
 * temporary folder, and so does success.
 */
#include "app/PackageCommand.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "app/DataFiles.h"
#include "util/GLibPtr.h"
#include "widget/BundleCheck.h"

namespace tessera::app {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPackageUsage =
    "Usage: tessera package BUNDLE.app --deb [--output DIR]\n"
    "\n"
    "Builds a Debian package of one application (a bundle made by tessera pack) that\n"
    "depends on the tessera package: the bundle in /usr/share/tessera/apps/ID, a\n"
    "launcher /usr/bin/PACKAGE, the desktop entry ID.desktop (with its URL schemes),\n"
    "the icon in the hicolor theme and an AppStream metainfo file. From Info.json:\n"
    "  CFBundleIdentifier          the identifier ID; the package is its lower case\n"
    "  CFBundleName                the name shown\n"
    "  CFBundleShortVersionString  the version (else tessera_version, else 1.0.0)\n"
    "  summary                     one line about it\n"
    "  icon                        a PNG or SVG of the bundle, e.g. img/icon.png\n"
    "  license                     its licence as SPDX (default LicenseRef-proprietary)\n"
    "  CFBundleURLTypes            the URL schemes it opens\n"
    "\n"
    "  --deb         build a .deb (the only kind for now)\n"
    "  --output DIR  where the .deb goes (default the current folder)\n"
    "  -h, --help    show this text\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "tessera package: %s (see tessera package --help)\n", message.c_str());
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "tessera package: %s\n", message.c_str());
    return 1;
}

// Writes one generated file and sets its exact mode, so the result does not depend on the umask.
// Missing parent folders are made first; if that fails, opening the file fails too and the
// function returns false.
bool writeText(const fs::path& path, const std::string& text, fs::perms mode) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Tested after close, because buffered text may reach the disk only then, and a full disk
    // would otherwise go unnoticed.
    if (!out) {
        return false;
    }
    fs::permissions(path, mode, error);
    return !error;
}

// Copies the bundle's folders and regular files; links are not followed, nor copied.
bool copyBundle(const fs::path& from, const fs::path& to, std::string& problem) {
    std::error_code error;
    fs::create_directories(to, error);
    for (auto it = fs::recursive_directory_iterator(from, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path target = to / fs::relative(it->path(), from);
        // Has to come first: is_directory and is_regular_file look through a link and would accept
        // one that points to a folder or file.
        if (it->is_symlink()) {
            continue;
        }
        if (it->is_directory()) {
            fs::create_directories(target, error);
            // Modes are set to fixed values here and for files below, so private modes in the
            // user's bundle do not make the installed application unreadable for others.
            fs::permissions(target, fs::perms(0755), error);
        } else if (it->is_regular_file()) {
            fs::copy_file(it->path(), target, error);
            fs::permissions(target, fs::perms(0644), error);
        }
        if (error) {
            break;
        }
    }
    if (error) {
        problem = error.message();
        return false;
    }
    // The walk yields what is inside `from`, not `from` itself, so the top folder gets its mode
    // here.
    fs::permissions(to, fs::perms(0755), error);
    return true;
}

// The icon as the theme wants it: a scalable SVG as it is, anything else scaled into a
// 256x256 PNG.
bool installIcon(const fs::path& source, const fs::path& root, const std::string& id,
                 std::string& problem) {
    std::error_code error;
    // The comparison is case-sensitive; a file with another extension goes to gdk-pixbuf and comes
    // out as a PNG.
    if (source.extension() == ".svg") {
        const fs::path target = root / "usr/share/icons/hicolor/scalable/apps" / (id + ".svg");
        fs::create_directories(target.parent_path(), error);
        fs::copy_file(source, target, error);
        fs::permissions(target, fs::perms(0644), error);
        problem = error ? error.message() : "";
        return !error;
    }
    GErrorOut loadError;
    GRefPtr<GdkPixbuf> image = adoptGRef(
        gdk_pixbuf_new_from_file_at_scale(source.c_str(), 256, 256, TRUE, loadError.out()));
    // TRUE in the call above keeps the proportions within 256x256, so a 512x256 image arrives here
    // as 256x128.
    if (!image) {
        problem = std::string("the icon cannot be read: ") + loadError.message();
        return false;
    }
    // Centred on a clear 256x256 square when it is not square.
    GRefPtr<GdkPixbuf> square = adoptGRef(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 256, 256));
    // Zero is black with zero alpha, so the area around a narrower image stays transparent.
    gdk_pixbuf_fill(square.get(), 0);
    const int width = gdk_pixbuf_get_width(image.get());
    const int height = gdk_pixbuf_get_height(image.get());
    // The offsets centre the image: at 256x128 it is drawn from x 0 and y 64. The scale factors
    // are 1, as the loader has already resized it, and 255 keeps its full opacity.
    gdk_pixbuf_composite(image.get(), square.get(), (256 - width) / 2, (256 - height) / 2, width,
                         height, (256 - width) / 2, (256 - height) / 2, 1, 1, GDK_INTERP_BILINEAR,
                         255);
    const fs::path target = root / "usr/share/icons/hicolor/256x256/apps" / (id + ".png");
    fs::create_directories(target.parent_path(), error);
    GErrorOut saveError;
    // The options of gdk_pixbuf_save are a variable list; the nullptr ends it and is needed even
    // without options.
    if (!gdk_pixbuf_save(square.get(), target.c_str(), "png", saveError.out(), nullptr)) {
        problem = std::string("the icon cannot be written: ") + saveError.message();
        return false;
    }
    fs::permissions(target, fs::perms(0644), error);
    return true;
}

}  // namespace

int runPackageCommand(int argc, char** argv) {
    std::optional<std::string> bundleArg;
    std::string output = ".";
    bool deb = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kPackageUsage, stdout);
            return 0;
        }
        if (arg == "--deb") {
            deb = true;
        } else if (arg == "--output") {
            // The folder is taken from the next argument; the form --output=DIR is reported as an
            // unknown option.
            if (i + 1 >= argc) {
                return usageError("--output needs a folder");
            }
            output = argv[++i];
        } else if (arg.starts_with("-")) {
            return usageError("unknown option " + std::string(arg));
        } else if (bundleArg) {
            return usageError("give one bundle");
        } else {
            bundleArg = std::string(arg);
        }
    }
    if (!bundleArg) {
        return usageError("no bundle given");
    }
    if (!deb) {
        return usageError("say which package to build: --deb");
    }
    // Makes the path absolute and removes "." and ".." parts: in /work, "apps/../Notes.app"
    // becomes "/work/Notes.app". Links are not resolved.
    GUniqueString canonical(g_canonicalize_filename(bundleArg->c_str(), nullptr));
    const std::string bundle = canonical.get();
    if (auto problem = packedBundleProblem(bundle)) {
        return fail(*problem);
    }
    std::string problems;
    std::optional<AppPackage> app = readAppPackage(bundle, problems);
    if (!app) {
        std::fprintf(stderr, "%s\n", problems.c_str());
        return fail("nothing was written");
    }

    // g_mkdtemp fills in the X's in place, so the string must be writable and `staging` is set
    // after the call.
    std::string stagingTemplate = (fs::temp_directory_path() / "tessera-package-XXXXXX").string();
    if (!g_mkdtemp(stagingTemplate.data())) {
        return fail("cannot make a temporary folder");
    }
    const fs::path staging = stagingTemplate;
    // The package tree gets a folder of its own below the temporary one, because dpkg-deb packs
    // what it finds there.
    const fs::path root = staging / "root";
    auto abandon = [&](const std::string& message) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        return fail(message);
    };
    const std::string installed = "/usr/share/tessera/apps/" + app->id;
    std::string problem;
    // substr(1) drops the leading slash. Joining an absolute path would discard `root` and point
    // at the real /usr/share.
    if (!copyBundle(bundle, root / installed.substr(1), problem)) {
        return abandon("cannot copy the bundle: " + problem);
    }
    // An icon is optional; with an empty value the package is built without one.
    if (!app->icon.empty() && !installIcon(fs::path(bundle) / app->icon, root, app->id, problem)) {
        return abandon(problem);
    }
    GDateTime* now = g_date_time_new_now_utc();
    GUniqueString date(g_date_time_format(now, "%Y-%m-%d"));
    g_date_time_unref(now);
    // The && chain stops at the first file that fails. The launcher is 0755 because it is run as a
    // command; the others are plain data. dpkg-deb expects the control file in DEBIAN.
    const bool written =
        writeText(root / "usr/bin" / app->packageName, launcher(*app, installed),
                  fs::perms(0755)) &&
        writeText(root / "usr/share/applications" / (app->id + ".desktop"), desktopEntry(*app),
                  fs::perms(0644)) &&
        writeText(root / "usr/share/metainfo" / (app->id + ".metainfo.xml"),
                  metainfo(*app, date.get()), fs::perms(0644)) &&
        writeText(root / "DEBIAN/control", controlFile(*app, runnerVersion()), fs::perms(0644));
    if (!written) {
        return abandon("cannot write the package's files in " + staging.string());
    }
    std::error_code error;
    // Folders made on the way took their mode from the umask, so 077 would have left them at 0700.
    // dpkg-deb refuses a DEBIAN folder that is closed like that. These three are named because the
    // walk below starts inside root/usr.
    for (const fs::path& folder : {root, root / "usr", root / "DEBIAN"}) {
        fs::permissions(folder, fs::perms(0755), error);
    }
    // Files are left alone here, since their modes were set when they were written; the launcher
    // must stay executable.
    for (auto it = fs::recursive_directory_iterator(root / "usr", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory()) {
            fs::permissions(it->path(), fs::perms(0755), error);
        }
    }

    fs::create_directories(output, error);
    // Package notes in version 1.0.0 gives notes_1.0.0_all.deb, where "all" marks it as
    // independent of the architecture.
    const fs::path deb_ =
        fs::absolute(output) / (app->packageName + "_" + app->version + "_all.deb");
    // --root-owner-group records root as the owner of the packed files, so the command needs no
    // root rights.
    std::vector<std::string> command = {"dpkg-deb", "--root-owner-group", "--build", root.string(),
                                        deb_.string()};
    // The pointers refer to the strings in `command`, which must stay unchanged until the process
    // has run. The final nullptr marks the end of the list.
    std::vector<char*> args;
    for (std::string& part : command) {
        args.push_back(part.data());
    }
    args.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    int status = 0;
    GErrorOut spawnError;
    // dpkg-deb is found through PATH and started without a shell, so spaces in the paths need no
    // quoting. Capturing both streams keeps its own output off the terminal.
    const bool ran = g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                  nullptr, &out, &err, &status, spawnError.out());
    // Both buffers are owned before the first return below; they may be null when the program
    // could not be started.
    GUniqueString outText(out);
    GUniqueString errText(err);
    if (!ran) {
        return abandon(std::string("cannot run dpkg-deb: ") + spawnError.message());
    }
    // `ran` says just that the program started. A non-zero exit or a signal shows up in `status`,
    // and what dpkg-deb wrote to standard error explains it.
    if (!g_spawn_check_wait_status(status, nullptr)) {
        return abandon(std::string("dpkg-deb failed: ") + (errText ? errText.get() : ""));
    }
    // The finished .deb is in the output folder, so a failed cleanup does not change the exit
    // status.
    fs::remove_all(staging, error);
    std::printf("wrote %s\n", deb_.c_str());
    return 0;
}

}  // namespace tessera::app
