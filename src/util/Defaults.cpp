/*
 * Keeps the whole key-value set in memory and mirrors it to one JSON file. The constructor reads
 * the file once, lookups are answered from memory alone, and both changing methods edit memory
 * first and then have save() rewrite the complete file.
 */
#include "util/Defaults.h"

#include <glib.h>
#include <glib/gstdio.h>

#include "util/GLibPtr.h"
#include "util/Log.h"

namespace tessera {

Defaults::Defaults(std::string path) : path_(std::move(path)) {
    GUniqueString contents;
    gsize length = 0;
    char* raw = nullptr;
    if (!g_file_get_contents(path_.c_str(), &raw, &length, nullptr)) {
        return;
    }
    contents.reset(raw);
    auto parsed = nlohmann::json::parse(std::string_view(raw, length), nullptr, false);
    // Parsing runs with exceptions off, so bad syntax yields a discarded value; that fails this
    // test just as valid JSON of another kind does, an array for example.
    if (parsed.is_object()) {
        values_ = std::move(parsed);
        return;
    }
    consoleLog("the defaults file is damaged and has been set aside: " + path_ + ".corrupt");
    std::string aside = path_ + ".corrupt";
    g_rename(path_.c_str(), aside.c_str());
}

std::optional<nlohmann::json> Defaults::value(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return *it;
}

std::optional<std::string> Defaults::string(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

Status Defaults::setValue(const std::string& key, nlohmann::json value) {
    // Memory keeps the new value even when save() reports an error.
    values_[key] = std::move(value);
    return save();
}

Status Defaults::remove(const std::string& key) {
    values_.erase(key);
    return save();
}

Status Defaults::save() const {
    GUniqueString folder(g_path_get_dirname(path_.c_str()));
    // Succeeds when the folder already exists; new ones are open to the owner alone.
    if (g_mkdir_with_parents(folder.get(), 0700) != 0) {
        return Error{"cannot create the folder of " + path_};
    }
    // Invalid UTF-8 in a string is written as the replacement character; the default handler would
    // throw here.
    std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    GErrorOut error;
    // g_file_set_contents writes a temporary file and renames it over the old one.
    if (!g_file_set_contents(path_.c_str(), text.data(), static_cast<gssize>(text.size()),
                             error.out())) {
        return Error{error.message()};
    }
    return Ok{};
}

}  // namespace tessera
