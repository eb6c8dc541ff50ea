/*
 * Builds the text of a desktop entry from its fields. Arguments of the Exec line pass through two
 * layers of escaping, first the quoting of Exec and then the string escapes of the file format,
 * while the other escaped values need the second layer alone.
 */
#include "app/shell/DesktopEntry.h"

#include <cctype>

namespace tessera {

namespace {

// Takes an unsigned char because std::isalnum is undefined for negative values, which the bytes of
// UTF-8 text can be where char is signed.
bool isPlain(unsigned char c) {
    return std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+' ||
           c == '=' || c == ':' || c == ',' || c == '@';
}

// A value of a desktop-file key: one line, with the string escapes of the format.
std::string valueText(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string desktopExecArgument(std::string_view argument) {
    // An empty argument counts as not plain and comes out as "", since it would otherwise vanish
    // from the line.
    bool plain = !argument.empty();
    for (unsigned char c : argument) {
        plain = plain && isPlain(c);
    }
    std::string quoted;
    if (!plain) {
        quoted += '"';
    }
    for (char c : argument) {
        if (c == '%') {
            quoted += "%%";
            continue;
        }
        if (!plain && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            quoted += '\\';
        }
        quoted += c;
    }
    if (!plain) {
        quoted += '"';
    }
    // Escaping the value must come last, as it also doubles the backslashes added above: a$b is
    // first quoted as "a\$b" and ends as "a\\$b".
    return valueText(quoted);
}

std::string DesktopEntry::text() const {
    std::string exec;
    for (const std::string& argument : command) {
        exec += desktopExecArgument(argument) + " ";
    }
    // Added outside desktopExecArgument, which would turn it into a literal %%u.
    exec += "%u";
    std::string mimeTypes;
    for (const std::string& scheme : schemes) {
        mimeTypes += "x-scheme-handler/" + valueText(scheme) + ";";
    }
    std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.5\n"
        "Name=" +
        valueText(name) +
        "\n"
        "Exec=" +
        exec +
        "\n"
        "Terminal=false\n"
        "StartupNotify=true\n"
        "StartupWMClass=" +
        applicationId +
        "\n"
        "X-Purism-FormFactor=Workstation;Mobile;\n";
    if (!mimeTypes.empty()) {
        text += "MimeType=" + mimeTypes + "\n";
    }
    if (!icon.empty()) {
        text += "Icon=" + valueText(icon) + "\n";
    }
    return text;
}

}  // namespace tessera
