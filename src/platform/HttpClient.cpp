/*
 * Looks up a response header by scanning the list in order, ignoring ASCII letter case.
 */
#include "platform/HttpClient.h"

#include <glib.h>

namespace tessera {

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // Without the size check, "Content" would match "Content-Type".
        if (key.size() == name.size() &&
            g_ascii_strncasecmp(key.data(), name.data(), name.size()) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace tessera
