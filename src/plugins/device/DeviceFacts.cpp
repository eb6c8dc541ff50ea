/*
 * Reads the system version and the hardware maker from text files under a given root folder. Both
 * lookups try their sources in order and take the first usable value; when none is found, the
 * version is empty and the maker is "unknown". Nothing is cached, so each call reads the files
 * again.
 */
#include "plugins/device/DeviceFacts.h"

#include <glib.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "util/GLibPtr.h"

namespace tessera {

namespace {

// One trailing slash of the root is dropped, so "/" and "" both give "/etc/os-release".
std::string joined(const std::string& root, std::string_view relative) {
    std::string path = root;
    if (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return path + std::string(relative);
}

std::optional<std::string> readSmallFile(const std::string& path) {
    char* raw = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &raw, &length, nullptr)) {
        return std::nullopt;
    }
    // Frees GLib's buffer on return. The string is built with an explicit length, so NUL bytes
    // inside the file survive.
    GUniqueString owned(raw);
    // These files hold a line or a few; anything larger is not what it claims to be.
    return std::string(raw, std::min<gsize>(length, 64 * 1024));
}

std::string trimmed(std::string_view text) {
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// The value of KEY=VALUE in an os-release text, with shell quotes taken off.
std::optional<std::string> osReleaseValue(const std::string& text, std::string_view key) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line(text.data() + start,
                              (end == std::string::npos ? text.size() : end) - start);
        start = end == std::string::npos ? text.size() : end + 1;
        // The length test keeps line[key.size()] in range, and the "=" test rejects longer names
        // that merely begin with the key.
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == '=') {
            std::string value = trimmed(line.substr(key.size() + 1));
            // Only a matching pair comes off: "22.04" in quotes gives 22.04, while a lone quote
            // stays. Escapes inside are not decoded.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string DeviceFacts::osVersion(const std::string& root) {
    std::optional<std::string> text = readSmallFile(joined(root, "/etc/os-release"));
    // The second file is read only when the first cannot be; a first file without either key does
    // not lead here.
    if (!text) {
        text = readSmallFile(joined(root, "/usr/lib/os-release"));
    }
    if (!text) {
        return {};
    }
    // The number wins over the codename, which serves when VERSION_ID is missing or empty.
    for (std::string_view key : {"VERSION_ID", "VERSION_CODENAME"}) {
        if (std::optional<std::string> value = osReleaseValue(*text, key);
            value && !value->empty()) {
            return *value;
        }
    }
    return {};
}

std::string DeviceFacts::manufacturer(const std::string& root) {
    if (std::optional<std::string> vendor =
            readSmallFile(joined(root, "/sys/class/dmi/id/sys_vendor"))) {
        // A blank vendor file counts as no answer and falls through to the device tree.
        if (std::string name = trimmed(*vendor); !name.empty()) {
            return name;
        }
    }
    if (std::optional<std::string> compatible =
            readSmallFile(joined(root, "/sys/firmware/devicetree/base/compatible"))) {
        // NUL-separated entries, most specific first, each "vendor,model".
        std::string first(compatible->c_str());
        // For example, "acme,board-2" gives "acme". An entry with no comma, or with nothing before
        // it, names no vendor.
        size_t comma = first.find(',');
        if (comma != std::string::npos && comma > 0) {
            return first.substr(0, comma);
        }
    }
    return "unknown";
}

}  // namespace tessera
