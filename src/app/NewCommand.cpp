/*
 * Creates a new application source folder from an installed template. The command line is parsed
 * and checked first, and nothing is written until the name, the identifier, the target and the
 * template have passed. The template, the typings and generated settings then go into a staging
 * folder beside the target, and a single rename gives that folder its final name. Failures while
 * the staging folder is being filled or renamed share one cleanup path that deletes it. Command
 * line mistakes end with status 2, other failures with 1.
 */
#include "app/NewCommand.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/DataFiles.h"
#include "util/GLibPtr.h"
#include "widget/Packager.h"

namespace tessera::app {

namespace {

constexpr const char* kNewUsage =
    "Usage: tessera new NAME [--dir DIR] [--id REVERSE.DNS]\n"
    "\n"
    "Writes a source folder ready to run: Info.json, widget/config.xml with every element\n"
    "explained, a start page that calls a few plug-ins, img/ with the start screen's\n"
    "images, settings.json with fresh keys (as tessera keygen writes them), the page\n"
    "typings (types/tessera.d.ts) with a jsconfig.json, and a README. Then:\n"
    "\n"
    "    tessera run NAME --watch\n"
    "\n"
    "  --dir DIR         the folder to write (default ./NAME); it must not exist\n"
    "  --id REVERSE.DNS  the application identifier (default org.example.NAME)\n"
    "  -h, --help        show this text\n"
    "\n"
    "NAME is letters, digits, '-' and '_', starting with a letter. An existing folder is\n"
    "never written into.\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "tessera new: %s (see tessera new --help)\n", message.c_str());
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "tessera new: %s\n", message.c_str());
    return 1;
}

// Decides which template files get their placeholders filled; the others are copied byte for byte.
// The comparison is case-sensitive, so page.html matches and page.HTML does not. A placeholder in
// a file with another extension stays as it is.
bool isTextTemplate(const std::filesystem::path& path) {
    static constexpr std::string_view kText[] = {".json", ".xml", ".html", ".js",
                                                 ".css",  ".md",  ".txt"};
    const std::string extension = path.extension().string();
    for (std::string_view text : kText) {
        if (extension == text) {
            return true;
        }
    }
    return false;
}

// The search resumes after the inserted text, not at its start, so a replacement that contains
// `from` cannot loop forever. `from` must not be empty, because an empty string is found at every
// position.
void replaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The values for @NAME@, @ID@ and @APPID@. runNewCommand fills them by position and passes the
// application name for appId too, so the order of the fields matters.
struct Names {
    std::string name;
    std::string id;
    std::string appId;
};

// Copies the template into `target`, filling the names into its text files.
std::optional<std::string> copyTemplate(const std::filesystem::path& from,
                                        const std::filesystem::path& target, const Names& names) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(from, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // The path below the template root is kept: widget/config.xml in the template becomes
        // widget/config.xml in the target.
        const std::filesystem::path relative = std::filesystem::relative(it->path(), from);
        const std::filesystem::path destination = target / relative;
        if (it->is_directory()) {
            std::filesystem::create_directories(destination, error);
            continue;
        }
        if (!it->is_regular_file()) {
            continue;
        }
        // The walk reaches a folder before its contents, so the parent is normally there already;
        // create_directories does not treat an existing folder as an error.
        std::filesystem::create_directories(destination.parent_path(), error);
        if (error) {
            break;
        }
        if (!isTextTemplate(it->path())) {
            std::filesystem::copy_file(it->path(), destination, error);
            if (error) {
                break;
            }
            continue;
        }
        gchar* contents = nullptr;
        gsize length = 0;
        GErrorOut readError;
        if (!g_file_get_contents(it->path().c_str(), &contents, &length, readError.out())) {
            return std::string(readError.message());
        }
        // The explicit length keeps a file with a NUL byte whole. The string holds its own copy,
        // so the GLib buffer can be freed at once.
        std::string text(contents, length);
        g_free(contents);
        // The name and the identifier have passed checks that reject '@', so a value filled in
        // here cannot bring in a placeholder for the next calls.
        replaceAll(text, "@NAME@", names.name);
        replaceAll(text, "@ID@", names.id);
        replaceAll(text, "@APPID@", names.appId);
        GErrorOut writeError;
        if (!g_file_set_contents(destination.c_str(), text.data(), static_cast<gssize>(text.size()),
                                 writeError.out())) {
            return std::string(writeError.message());
        }
    }
    if (error) {
        return error.message();
    }
    return std::nullopt;
}

}  // namespace

// The checks run from the general to the particular and the first problem is returned: "2048"
// stops at the first-letter test, while "my app" gets as far as the loop, which names the space.
// The limit of 64 counts bytes.
std::optional<std::string> applicationNameProblem(const std::string& name) {
    if (name.empty()) {
        return "the name is empty";
    }
    if (name.size() > 64) {
        return "the name '" + name + "' is longer than 64 characters";
    }
    // The cast matters because isalpha and isalnum are undefined for negative values, which a
    // plain char can hold for bytes above 127.
    if (!std::isalpha(static_cast<unsigned char>(name[0]))) {
        return "the name '" + name + "' does not start with a letter";
    }
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
            return "the name '" + name + "' holds '" + std::string(1, c) +
                   "': use letters, digits, '-' and '_'";
        }
    }
    return std::nullopt;
}

// Splits the identifier at its dots, then checks the parts from left to right and reports the
// first problem. An empty identifier gives one empty part and is turned down by the count of
// parts.
std::optional<std::string> identifierProblem(const std::string& id) {
    if (id.size() > 255) {
        return "the identifier is longer than 255 characters";
    }
    std::vector<std::string_view> parts;
    std::string_view rest = id;
    while (true) {
        const size_t dot = rest.find('.');
        // Without a further dot, `dot` is npos and substr takes all that remains, so the last part
        // is stored before the loop ends. "org.example.notes" gives three parts; "a..b" gives "a",
        // an empty part and "b".
        parts.push_back(rest.substr(0, dot));
        if (dot == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(dot + 1);
    }
    if (parts.size() < 2) {
        return "the identifier '" + id + "' is not reverse-DNS (like org.example.notes)";
    }
    for (std::string_view part : parts) {
        // This has to come before the digit test, which reads part[0] and needs at least one
        // character.
        if (part.empty()) {
            return "the identifier '" + id + "' has an empty part";
        }
        if (std::isdigit(static_cast<unsigned char>(part[0]))) {
            return "the identifier '" + id + "' has a part that starts with a digit";
        }
        for (char c : part) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
                return "the identifier '" + id + "' holds '" + std::string(1, c) +
                       "': use letters, digits and '_' between the dots";
            }
        }
    }
    return std::nullopt;
}

int runNewCommand(int argc, char** argv) {
    std::optional<std::string> name;
    std::optional<std::string> dir;
    std::optional<std::string> id;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kNewUsage, stdout);
            return 0;
        }
        if (arg == "--dir" || arg == "--id") {
            // The next argument is taken as the value whatever it looks like, even with a leading
            // '-'. When an option is repeated, the last value counts.
            if (i + 1 >= argc) {
                return usageError(std::string(arg) + " needs a value");
            }
            (arg == "--dir" ? dir : id) = argv[++i];
        } else if (arg.starts_with("--dir=")) {
            dir = std::string(arg.substr(6));
        } else if (arg.starts_with("--id=")) {
            id = std::string(arg.substr(5));
        } else if (arg.starts_with("-")) {
            return usageError("unknown option " + std::string(arg));
        } else if (name) {
            return usageError("give one name, got '" + *name + "' and '" + std::string(arg) + "'");
        } else {
            name = std::string(arg);
        }
    }
    if (!name) {
        return usageError("no name given");
    }
    if (auto problem = applicationNameProblem(*name)) {
        return usageError(*problem);
    }
    // The default has to pass identifierProblem, which rejects '-', so "My-App" becomes
    // "org.example.my_app". The name was checked above and starts with a letter, so the last part
    // does too.
    if (!id) {
        std::string lower;
        for (char c : *name) {
            lower +=
                c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        id = "org.example." + lower;
    }
    if (auto problem = identifierProblem(*id)) {
        return usageError(*problem);
    }
    // Made absolute so that a bare name such as "notes" has a parent folder to stage in.
    const std::filesystem::path target = std::filesystem::absolute(dir.value_or(*name));
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as existing. The type is
    // compared instead of `error`, because a missing path may set `error` as well.
    if (std::filesystem::symlink_status(target, error).type() !=
        std::filesystem::file_type::not_found) {
        return fail(target.string() + " exists; tessera new never writes into an existing folder");
    }
    std::optional<std::string> data = dataFolder();
    if (!data ||
        !g_file_test((*data + "/template/widget/config.xml").c_str(), G_FILE_TEST_EXISTS)) {
        return fail("the application template is not installed with this runner");
    }

    // Everything is written into a fresh folder next to the target, which takes the
    // target's name only when it is complete: a failure leaves nothing behind.
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) {
        return fail("cannot make " + target.parent_path().string() + ": " + error.message());
    }
    // g_mkdtemp replaces the six X's in this string, so `staging` is built after the call. For
    // "notes" the folder is ".notes.new-" and six random characters. Sharing the target's parent
    // lets the final rename stay a plain rename.
    std::string stagingTemplate =
        (target.parent_path() / ("." + target.filename().string() + ".new-XXXXXX")).string();
    if (g_mkdtemp(stagingTemplate.data()) == nullptr) {
        return fail("cannot write in " + target.parent_path().string());
    }
    const std::filesystem::path staging = stagingTemplate;
    // From here on failures must return through this, or the staging folder would stay. Its own
    // error code keeps the result of the deletion away from the message being reported.
    auto abandon = [&](const std::string& message) {
        std::error_code ignored;
        std::filesystem::remove_all(staging, ignored);
        return fail(message);
    };

    const Names names{*name, *id, *name};
    if (auto problem = copyTemplate(std::filesystem::path(*data) / "template", staging, names)) {
        return abandon("cannot copy the template: " + *problem);
    }
    const std::filesystem::path typings = std::filesystem::path(*data) / "types" / "tessera.d.ts";
    // copy_file refuses an existing destination, so the template must not bring its own
    // types/tessera.d.ts.
    std::filesystem::create_directories(staging / "types", error);
    std::filesystem::copy_file(typings, staging / "types" / "tessera.d.ts", error);
    if (error) {
        return abandon("cannot copy the typings " + typings.string() + ": " + error.message());
    }
    auto settings = generateSettings();
    if (!settings) {
        return abandon(settings.error());
    }
    if (Status written = writeSettingsFile(*settings, (staging / "settings.json").string(),
                                           ExistingFile::Refuse);
        !written) {
        return abandon(written.error());
    }
    // The staging folder was made for the owner only; the source folder is an ordinary one.
    const mode_t mask = umask(0);
    // umask can be read only by setting it, so the second call puts the old mask back at once.
    umask(mask);
    // g_mkdtemp makes the folder with mode 0700. A mask of 022 turns this into 0755, as an
    // ordinary mkdir would.
    g_chmod(staging.c_str(), 0777 & ~mask);
    // RENAME_NOREPLACE makes the kernel refuse if the target has come into being since the check
    // above, where a plain rename could replace an empty folder.
    if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        return abandon(target.string() + " appeared while it was written; nothing was changed");
    }
    // The suggested command repeats the folder as the user typed it, so it works from the current
    // folder.
    std::fprintf(stdout,
                 "wrote %s (%s)\n\n"
                 "Run it, reloading when a file changes:\n"
                 "    tessera run %s --watch\n",
                 target.c_str(), id->c_str(), dir.value_or(*name).c_str());
    return 0;
}

}  // namespace tessera::app
