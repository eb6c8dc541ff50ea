#include "bridge/PageAccess.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "util/AppEnvironment.h"
#include "util/GLibPtr.h"
#include "widget/WWidget.h"

namespace tessera {

namespace {

namespace fs = std::filesystem;

constexpr const char* kAllowedOriginsKey = "bridge.allowedOrigins";

std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
    return text;
}

// The real path of a file address (links resolved, ".." gone), or nothing.
std::optional<fs::path> realFilePath(const std::string& url) {
    GUniqueString path(g_filename_from_uri(url.c_str(), nullptr, nullptr));
    if (!path) {
        return std::nullopt;
    }
    std::error_code error;
    // Unlike a plain canonical path, the weak form accepts a tail that does not exist, so a
    // missing file still gets a path to compare.
    fs::path real = fs::weakly_canonical(fs::path(path.get()), error);
    if (error) {
        return std::nullopt;
    }
    return real;
}

// Compares whole path components, not characters: "/data/app" contains "/data/app/a.html" but not
// "/data/apple/a.html". The folder counts as inside itself, and an empty folder contains nothing,
// so an unset path admits no page.
bool isInside(const fs::path& path, const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    std::error_code error;
    fs::path root = fs::weakly_canonical(fs::path(folder), error);
    if (error || root.empty()) {
        return false;
    }
    auto [rootEnd, pathIt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    // A trailing separator leaves an empty last component in the root.
    return rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty());
}

std::vector<std::string> settingOrigins() {
    std::vector<std::string> origins;
    const nlohmann::json& values = AppEnvironment::current().settings().json();
    auto it = values.find(kAllowedOriginsKey);
    if (it == values.end()) {
        return origins;
    }
    // The setting may be one string or an array of strings. Values of other types are skipped
    // without affecting the rest.
    auto add = [&origins](const nlohmann::json& value) {
        if (value.is_string()) {
            origins.push_back(value.get<std::string>());
        }
    };
    if (it->is_array()) {
        for (const auto& value : *it) {
            add(value);
        }
    } else {
        add(*it);
    }
    return origins;
}

}  // namespace

std::string webOrigin(const std::string& url) {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) {
        return {};
    }
    // Scheme and host are copied out before the unref below, because the returned pointers belong
    // to the parsed address.
    std::string scheme = lowerAscii(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
    std::string host = lowerAscii(g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
    int port = g_uri_get_port(uri);
    g_uri_unref(uri);
    if ((scheme != "http" && scheme != "https") || host.empty()) {
        return {};
    }
    const int defaultPort = scheme == "https" ? 443 : 80;
    std::string origin = scheme + "://" + host;
    if (port > 0 && port != defaultPort) {
        origin += ":" + std::to_string(port);
    }
    return origin;
}

bool pageMayUseBridge(const std::string& pageUrl, const WWidget* widget,
                      const std::vector<std::string>& allowedOrigins) {
    // A file address is settled in this branch, so neither the widget's start page nor the allowed
    // origins can admit it.
    if (pageUrl.rfind("file:", 0) == 0) {
        std::optional<fs::path> path = realFilePath(pageUrl);
        const AppEnvironment& environment = AppEnvironment::current();
        return path && (isInside(*path, environment.bundlePath()) ||
                        isInside(*path, environment.homePath()));
    }
    const std::string origin = webOrigin(pageUrl);
    // This must come before the comparisons: an allowed entry that does not parse also yields an
    // empty origin and would otherwise equal that of an unparsable page address.
    if (origin.empty()) {
        return false;
    }
    if (widget && widget->indexUrl && webOrigin(*widget->indexUrl) == origin) {
        return true;
    }
    return std::any_of(allowedOrigins.begin(), allowedOrigins.end(),
                       [&origin](const std::string& allowed) {
                           // A listed origin may carry a trailing slash or a path.
                           return webOrigin(allowed) == origin;
                       });
}

std::vector<std::string> bridgePagePrefixes(const WWidget* widget) {
    std::vector<std::string> prefixes;
    auto add = [&prefixes](std::string prefix) {
        if (!prefix.empty() &&
            std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end()) {
            prefixes.push_back(std::move(prefix));
        }
    };
    auto addFolder = [&add](const std::string& folder) {
        if (folder.empty()) {
            return;
        }
        std::error_code error;
        for (const fs::path& path : {fs::path(folder), fs::weakly_canonical(folder, error)}) {
            std::string text = path.lexically_normal().string();
            while (text.size() > 1 && text.back() == '/') {
                text.pop_back();
            }
            if (text.empty() || text.front() != '/') {
                continue;
            }
            GUniqueString uri(g_filename_to_uri(text.c_str(), nullptr, nullptr));
            if (uri) {
                add(std::string(uri.get()) + "/");
            }
        }
    };
    const AppEnvironment& environment = AppEnvironment::current();
    addFolder(environment.bundlePath());
    addFolder(environment.homePath());
    if (widget && widget->indexUrl) {
        if (std::string origin = webOrigin(*widget->indexUrl); !origin.empty()) {
            add(origin + "/");
        }
    }
    for (const std::string& allowed : settingOrigins()) {
        if (std::string origin = webOrigin(allowed); !origin.empty()) {
            add(origin + "/");
        }
    }
    return prefixes;
}

bool pageMayUseBridge(const std::string& pageUrl, const WWidget* widget) {
    return pageMayUseBridge(pageUrl, widget, settingOrigins());
}

}  // namespace tessera
