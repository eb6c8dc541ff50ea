// What a package is made of: the bundle's Info.json read and checked (readAppPackage of
// app/PackageCommand.h).
#include <glib.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/NewCommand.h"
#include "app/PackageCommand.h"

namespace tessera::app {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Accepts versions such as "1.2~rc1" and rejects "v1.2", an empty string and "1:2.0", since a
// colon is not in the permitted set. The casts matter: a char can be negative for non-ASCII bytes,
// and passing such a value to isdigit or isalnum is undefined.
bool isDebianVersion(const std::string& version) {
    if (version.empty() || !std::isdigit(static_cast<unsigned char>(version[0]))) {
        return false;
    }
    for (char c : version) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '+' && c != '~' &&
            c != '-') {
            return false;
        }
    }
    return true;
}

// Upper case fails here, so the caller lowers the text first. "web+notes" passes; "1app" fails on
// its first character.
bool isScheme(const std::string& scheme) {
    if (scheme.empty() || !std::islower(static_cast<unsigned char>(scheme[0]))) {
        return false;
    }
    for (char c : scheme) {
        if (!std::islower(static_cast<unsigned char>(c)) &&
            !std::isdigit(static_cast<unsigned char>(c)) && c != '+' && c != '.' && c != '-') {
            return false;
        }
    }
    return true;
}

// A missing key and a value of the wrong type both give an empty string, so a version written as
// the number 2 is treated as absent and the caller's defaults apply.
std::string textOf(const json& info, const char* key) {
    auto it = info.find(key);
    return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string oneLine(std::string_view text) {
    std::string line;
    for (char c : text) {
        // Without the cast, the bytes of UTF-8 text could be negative, compare below 0x20 and turn
        // into spaces. Each control character becomes one space, so "a\r\nb" keeps two spaces in
        // the middle; only the ends are trimmed below.
        line += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
    }
    const size_t start = line.find_first_not_of(' ');
    const size_t end = line.find_last_not_of(' ');
    return start == std::string::npos ? std::string() : line.substr(start, end - start + 1);
}

// Gathers as many problems as it can in one pass, one per line, instead of stopping at the first.
// The caller must pass an empty string: the result depends on it still being empty at the end.
std::optional<AppPackage> readAppPackage(const std::string& bundle, std::string& problems) {
    std::ifstream in(bundle + "/Info.json");
    // With exceptions off, a file that is missing or malformed gives a discarded value, handled by
    // the check below. Nothing else can be read then, so this is the one early return.
    json info = json::parse(in, nullptr, false);
    if (info.is_discarded() || !info.is_object()) {
        problems = bundle + "/Info.json: not a JSON object";
        return std::nullopt;
    }
    AppPackage app;
    auto problem = [&](const std::string& line) {
        problems += (problems.empty() ? "" : "\n") + bundle + "/Info.json: " + line;
    };
    app.id = textOf(info, "CFBundleIdentifier");
    if (auto wrong = identifierProblem(app.id)) {
        problem("CFBundleIdentifier: " + *wrong);
    }
    // "com.Acme.my_app" becomes the package name "com.acme.my-app"; app.id itself keeps its
    // spelling.
    for (char c : app.id) {
        app.packageName +=
            c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    app.name = oneLine(textOf(info, "CFBundleName"));
    if (app.name.empty()) {
        // The last part of the id: "org.example.notes" gives "notes". Without a dot, rfind returns
        // npos, npos + 1 wraps to 0 and the whole id is used.
        app.name = app.id.substr(app.id.rfind('.') + 1);
    }
    app.version = textOf(info, "CFBundleShortVersionString");
    if (app.version.empty()) {
        app.version = textOf(info, "tessera_version");
    }
    if (app.version.empty()) {
        app.version = "1.0.0";
    }
    if (!isDebianVersion(app.version)) {
        problem("the version '" + app.version +
                "' is not a package version (digits first, then letters, digits, . + ~ -)");
    }
    app.summary = oneLine(textOf(info, "summary"));
    if (app.summary.empty()) {
        app.summary = app.name + ", a Tessera application";
    }
    // A loop, so that "Take notes..." loses all three dots.
    while (!app.summary.empty() && app.summary.back() == '.') {
        app.summary.pop_back();
    }
    app.license = oneLine(textOf(info, "license"));
    if (app.license.empty()) {
        app.license = "LicenseRef-proprietary";
    }
    app.icon = textOf(info, "icon");
    if (!app.icon.empty()) {
        // Normalising first exposes paths that climb out of the bundle: "img/../../x.png" becomes
        // "../x.png" and is refused, while "img/../x.png" becomes "x.png" and may pass. The
        // extension comparison is case-sensitive.
        const fs::path icon = fs::path(app.icon).lexically_normal();
        const std::string ext = icon.extension().string();
        if (icon.is_absolute() || icon.string().starts_with("..")) {
            problem("icon: '" + app.icon + "' is not a file of the bundle");
        } else if (ext != ".png" && ext != ".svg" && ext != ".jpg" && ext != ".jpeg") {
            problem("icon: '" + app.icon + "' is not a PNG, SVG or JPEG file");
        } else if (!g_file_test((bundle + "/" + icon.string()).c_str(), G_FILE_TEST_IS_REGULAR)) {
            problem("icon: " + app.icon + " is not in the bundle");
        }
    }
    if (auto types = info.find("CFBundleURLTypes"); types != info.end() && types->is_array()) {
        for (const json& type : *types) {
            auto schemes = type.is_object() ? type.find("CFBundleURLSchemes") : type.end();
            // An entry that is no object, or has no array of schemes, is skipped without a
            // problem.
            if (!type.is_object() || schemes == type.end() || !schemes->is_array()) {
                continue;
            }
            for (const json& scheme : *schemes) {
                // A scheme that is not a string becomes empty text, which isScheme rejects, so it
                // is reported rather than dropped.
                std::string text = scheme.is_string() ? scheme.get<std::string>() : "";
                for (char& c : text) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                if (!isScheme(text)) {
                    problem("CFBundleURLSchemes: '" + text + "' is not a URL scheme");
                } else {
                    app.schemes.push_back(text);
                }
            }
        }
    }
    if (!problems.empty()) {
        return std::nullopt;
    }
    return app;
}

}  // namespace tessera::app
