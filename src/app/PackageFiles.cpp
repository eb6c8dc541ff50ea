// The files of a package as text: the desktop entry, the metainfo, the launcher and the
// control file (app/PackageCommand.h).
#include <string>
#include <string_view>

#include "app/PackageCommand.h"

namespace tessera::app {

namespace {

// Works one character at a time, so the ampersand of an entity it has just written is not escaped
// again: a<b & c becomes a&lt;b &amp; c. metainfo passes the license, name and summary through it;
// the other values go in as given.
std::string xmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Desktop entry values escape the backslash (and the line breaks oneLine removed).
std::string desktopValue(std::string_view text) {
    std::string out;
    // oneLine runs first, so a line break in the text cannot end the value early and start another
    // key.
    for (char c : oneLine(text)) {
        // A backslash is doubled, so a\b is written a\\b. The string(1, c) gives both branches a
        // common type.
        out += c == '\\' ? "\\\\" : std::string(1, c);
    }
    return out;
}

}  // namespace

// Exec runs the launcher by the package name, and %u hands it at most one link as its first
// argument. StartupWMClass is the bundle identifier that Runner::run sets as the program name, so
// the desktop can match the window to this entry.
std::string desktopEntry(const AppPackage& app) {
    std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=" +
        desktopValue(app.name) +
        "\n"
        "Comment=" +
        desktopValue(app.summary) +
        "\n"
        "Exec=" +
        app.packageName +
        " %u\n"
        "Icon=" +
        app.id +
        "\n"
        "Terminal=false\n"
        "Categories=Utility;\n"
        "StartupWMClass=" +
        app.id +
        "\n"
        "X-Purism-FormFactor=Workstation;Mobile;\n";
    // Without schemes the MimeType key is left out altogether.
    if (!app.schemes.empty()) {
        entry += "MimeType=";
        for (const std::string& scheme : app.schemes) {
            // Each entry ends with its own semicolon: schemes a and b give
            // x-scheme-handler/a;x-scheme-handler/b;
            entry += "x-scheme-handler/" + scheme + ";";
        }
        entry += "\n";
    }
    return entry;
}

// The launchable id has to equal the desktop entry's file name, and the binary is the command its
// Exec line names. The summary is used twice; the description adds the full stop after it.
std::string metainfo(const AppPackage& app, const std::string& date) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<component type=\"desktop-application\">\n"
           "  <id>" +
           app.id +
           "</id>\n"
           "  <metadata_license>CC0-1.0</metadata_license>\n"
           "  <project_license>" +
           xmlEscaped(app.license) +
           "</project_license>\n"
           "  <name>" +
           xmlEscaped(app.name) +
           "</name>\n"
           "  <summary>" +
           xmlEscaped(app.summary) +
           "</summary>\n"
           "  <description>\n    <p>" +
           xmlEscaped(app.summary) +
           ". It runs in Tessera, on phones and on desktops.</p>\n  </description>\n"
           "  <launchable type=\"desktop-id\">" +
           app.id +
           ".desktop</launchable>\n"
           "  <provides>\n    <binary>" +
           app.packageName +
           "</binary>\n  </provides>\n"
           "  <recommends>\n    <display_length compare=\"ge\">320</display_length>\n"
           "  </recommends>\n"
           "  <releases>\n    <release version=\"" +
           app.version + "\" date=\"" + date +
           "\"/>\n  </releases>\n"
           "  <content_rating type=\"oars-1.1\"/>\n"
           "</component>\n";
}

// Each exec replaces the shell, so the runner's exit status is the launcher's, and the last line
// is reached only without a link. oneLine keeps the name inside the shell comment, where a line
// break would turn its rest into commands.
std::string launcher(const AppPackage& app, const std::string& installedBundle) {
    return "#!/bin/sh\n"
           "# Starts " +
           oneLine(app.name) + " (" + app.id +
           ") in the Tessera runner; a link of\n"
           "# one of its schemes, when given, is opened in it.\n"
           "if [ -n \"$1\" ]; then\n"
           "    exec tessera run '" +
           installedBundle +
           "' --open-url \"$1\"\n"
           "fi\n"
           "exec tessera run '" +
           installedBundle + "'\n";
}

// The last line starts with a space because that continues the Description field; without it the
// line would be read as a new field.
std::string controlFile(const AppPackage& app, const std::string& runnerVersion) {
    return "Package: " + app.packageName +
           "\n"
           "Version: " +
           app.version +
           "\n"
           "Architecture: all\n"
           "Maintainer: " +
           desktopValue(app.name) + " developers <" + app.packageName +
           "@localhost>\n"
           "Depends: tessera (>= " +
           runnerVersion +
           ")\n"
           "Section: misc\n"
           "Priority: optional\n"
           "Description: " +
           app.summary +
           "\n"
           " " +
           app.name + " (" + app.id + "), a Tessera application.\n";
}

}  // namespace tessera::app
