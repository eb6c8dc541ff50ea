/*
 * Loads a JSON object once and answers lookups from it. fromFile reads the bytes and passes them
 * to fromJsonText, where the path serves only to name the source in error messages. The lookups
 * treat a missing key as an empty result instead of an error.
 */
#include "util/InfoList.h"

#include <glib.h>

#include "util/GLibPtr.h"

namespace tessera {

Result<InfoList> InfoList::fromFile(const std::string& path) {
    char* raw = nullptr;
    gsize length = 0;
    GErrorOut error;
    if (!g_file_get_contents(path.c_str(), &raw, &length, error.out())) {
        return Error{"cannot read the information list " + path + ": " + error.message()};
    }
    GUniqueString contents(raw);
    return fromJsonText(std::string_view(raw, length), path);
}

Result<InfoList> InfoList::fromJsonText(std::string_view text, std::string_view origin) {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    // A discarded value means a syntax error; it is tested apart from the object check so that the
    // two failures get different messages.
    if (parsed.is_discarded()) {
        return Error{"the information list " + std::string(origin) + " is not valid JSON"};
    }
    if (!parsed.is_object()) {
        return Error{"the information list " + std::string(origin) +
                     " does not hold a JSON object"};
    }
    InfoList list;
    list.values_ = std::move(parsed);
    return list;
}

std::optional<std::string> InfoList::text(std::string_view key) const {
    auto it = values_.find(std::string(key));
    // A value of another type counts as absent here; value() returns it whatever its type.
    if (it == values_.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<nlohmann::json> InfoList::value(std::string_view key) const {
    auto it = values_.find(std::string(key));
    if (it == values_.end()) {
        return std::nullopt;
    }
    return *it;
}

// Entries of the wrong shape are skipped one by one rather than failing the whole list:
// [{"CFBundleURLSchemes": ["a", 1]}, 7] yields just "a". File order and duplicates are kept.
std::vector<std::string> InfoList::urlSchemes() const {
    std::vector<std::string> schemes;
    auto types = values_.find("CFBundleURLTypes");
    if (types == values_.end() || !types->is_array()) {
        return schemes;
    }
    for (const auto& type : *types) {
        if (!type.is_object()) {
            continue;
        }
        auto list = type.find("CFBundleURLSchemes");
        if (list == type.end() || !list->is_array()) {
            continue;
        }
        for (const auto& scheme : *list) {
            if (scheme.is_string()) {
                schemes.push_back(scheme.get<std::string>());
            }
        }
    }
    return schemes;
}

}  // namespace tessera
