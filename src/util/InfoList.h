#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/Result.h"

namespace tessera {

// The bundle's information list, Info.json: "tessera_version" (the platform version),
// "bgcolor" (the start screen colour), "CFBundleURLTypes" (the launch URL schemes),
// "CFBundleIdentifier" (names the application's home) and "CFBundleName".
class InfoList {
  public:
    InfoList() = default;

    static Result<InfoList> fromFile(const std::string& path);
    static Result<InfoList> fromJsonText(std::string_view text, std::string_view origin);

    // A string-valued entry; no value when missing or not a string.
    std::optional<std::string> text(std::string_view key) const;
    std::optional<nlohmann::json> value(std::string_view key) const;

    std::optional<std::string> tesseraVersion() const { return text("tessera_version"); }
    std::optional<std::string> bgcolor() const { return text("bgcolor"); }
    std::optional<std::string> bundleIdentifier() const { return text("CFBundleIdentifier"); }
    std::optional<std::string> bundleName() const { return text("CFBundleName"); }
    // The URL schemes of every entry of "CFBundleURLTypes" ("CFBundleURLSchemes" lists).
    std::vector<std::string> urlSchemes() const;

    const nlohmann::json& json() const { return values_; }

  private:
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace tessera
