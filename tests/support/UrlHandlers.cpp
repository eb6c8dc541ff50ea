/*
 * Installs small shell scripts as the default applications of URL schemes and reads back the URIs
 * they were started with. The constructor writes the scripts, their desktop entries and the
 * default lists under one temporary folder. A started script appends to its scheme's record, which
 * uris() and waitForUris() read through the path from recordOf(). environment() is the one source
 * of the variables, whether a child process gets them or install() sets them here, and after
 * install() the destructor restores the saved values.
 */
#include "UrlHandlers.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <sstream>
#include <thread>

namespace tessera::testing {

namespace {

// Between single quotes the shell takes all characters literally except the quote itself, which
// therefore closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

}  // namespace

// folder_ is declared before the two homes, so it exists when their paths are built from it.
UrlHandlers::UrlHandlers(std::vector<std::string> schemes)
    : dataHome_(folder_ / "data"), configHome_(folder_ / "config") {
    std::string defaults = "[Default Applications]\n";
    for (const std::string& scheme : schemes) {
        const std::string id = "tessera-test-" + scheme;
        const std::string program = folder_ / ("bin/" + id);
        // The handler appends its argument as one line; the record is made empty first so
        // that a scheme never opened reads as no URIs rather than a missing file.
        writeFile(program,
                  "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + shellQuoted(recordOf(scheme)) + "\n");
        // The file is written without execute permission, and the Exec line could not start it
        // like that.
        g_chmod(program.c_str(), 0755);
        writeFile(recordOf(scheme), "");
        writeFile(dataHome_ + "/applications/" + id + ".desktop",
                  "[Desktop Entry]\nType=Application\nName=Test handler of " + scheme +
                      "\nNoDisplay=true\nExec=\"" + program + "\" %u\nMimeType=x-scheme-handler/" +
                      scheme + ";\n");
        defaults += "x-scheme-handler/" + scheme + "=" + id + ".desktop\n";
    }
    writeFile(dataHome_ + "/applications/mimeapps.list", defaults);
    writeFile(configHome_ + "/mimeapps.list", defaults);
}

UrlHandlers::~UrlHandlers() {
    if (!installed_) {
        return;
    }
    for (const auto& [name, value] : saved_) {
        if (value == "\x01unset") {
            g_unsetenv(name.c_str());
        } else {
            g_setenv(name.c_str(), value.c_str(), TRUE);
        }
    }
}

std::vector<std::pair<std::string, std::string>> UrlHandlers::environment() const {
    return {{"XDG_DATA_HOME", dataHome_}, {"XDG_CONFIG_HOME", configHome_}};
}

void UrlHandlers::install() {
    // A second run would save this object's own folders as the old values, and the destructor
    // would restore those.
    if (installed_) {
        return;
    }
    installed_ = true;
    for (const auto& [name, value] : environment()) {
        const char* old = g_getenv(name.c_str());
        // A variable may be set and empty, so one that was not set is saved as a marker; the
        // destructor then removes it instead of leaving it empty.
        saved_.emplace_back(name, old ? old : "\x01unset");
        g_setenv(name.c_str(), value.c_str(), TRUE);
    }
}

std::string UrlHandlers::recordOf(const std::string& scheme) const {
    return folder_ / ("records/" + scheme);
}

std::vector<std::string> UrlHandlers::uris(const std::string& scheme) const {
    std::vector<std::string> lines;
    std::istringstream record(readFile(recordOf(scheme)));
    for (std::string line; std::getline(record, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> UrlHandlers::waitForUris(const std::string& scheme, size_t count,
                                                  std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::vector<std::string> got = uris(scheme);
    while (got.size() < count && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        got = uris(scheme);
    }
    return got;
}

}  // namespace tessera::testing
