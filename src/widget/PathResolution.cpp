#include "widget/PathResolution.h"

#include <glib.h>

#include "util/BUtility.h"
#include "util/Format.h"
#include "util/GLibPtr.h"
#include "util/TextCoding.h"
#include "widget/WidgetFolders.h"

namespace tessera {

namespace {

bool isInsideFolder(std::string_view path, std::string_view folder) {
    if (folder.empty() || !path.starts_with(folder)) {
        return false;
    }
    return path.size() == folder.size() || path[folder.size()] == '/';
}

// The engine reports a local page's address percent-encoded ("My%20Apps"), while the text
// a page passes is decoded first: the address is decoded as well, so that both name files
// the same way. Its query and fragment belong to the page, not to the file's place. No
// value for a file address that does not decode.
std::optional<std::string> pageBase(const std::optional<std::string>& pageUrl) {
    if (!pageUrl || pageUrl->empty()) {
        return std::nullopt;
    }
    if (!pageUrl->starts_with("file://")) {
        return pageUrl;
    }
    const std::string file = pageUrl->substr(0, pageUrl->find_first_of("?#"));
    GUniqueString path(g_filename_from_uri(file.c_str(), nullptr, nullptr));
    if (!path) {
        return std::nullopt;
    }
    return "file://" + std::string(path.get());
}

}  // namespace

std::optional<std::string> resolvePagePath(const std::string& path,
                                           const std::optional<std::string>& pageUrl,
                                           const WWidget* currentWidget,
                                           const WidgetFolders& folders) {
    // 1. Pages send percent-encoded text.
    std::optional<std::string> decoded = percentDecodeUtf8(path);
    if (!decoded) {
        return std::nullopt;
    }

    // 2. Paths already inside the sandbox stay as they are. On this platform the sandbox
    //    is the application's home and its bundle; the original prefixes are kept for
    //    pages written against them.
    for (std::string_view prefix :
         {"/var/mobile", "assets-library", "/private/var/mobile", "/Users"}) {
        if (decoded->starts_with(prefix)) {
            return decoded;
        }
    }
    if (isInsideFolder(*decoded, folders.homePath()) ||
        isInsideFolder(*decoded, folders.resourcesPath())) {
        return decoded;
    }

    // 3. Relative texts are relative to the page.
    std::optional<std::string> resolved = BUtility::makeUrl(pageBase(pageUrl), decoded);
    if (!resolved) {
        return std::nullopt;
    }

    // 4. The system's own schemes.
    if (resolved->starts_with("wgts://")) {
        return format("%@/%@", folders.installedWidgetsFolder(), resolved->substr(7));
    }
    if (resolved->starts_with("wgt://") || resolved->starts_with("res://")) {
        if (currentWidget == nullptr) {
            return std::nullopt;
        }
        std::optional<std::string> folder = resolved->starts_with("wgt://")
                                                ? folders.dataFolder(*currentWidget)
                                                : folders.resourceFolder(*currentWidget);
        if (!folder) {
            return std::nullopt;
        }
        return format("%@/%@", *folder, resolved->substr(6));
    }

    // 5. File URLs become paths; web addresses stay URLs.
    if (resolved->starts_with("file://")) {
        return resolved->substr(7);
    }
    return resolved;
}

}  // namespace tessera
