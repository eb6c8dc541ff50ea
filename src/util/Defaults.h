#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "util/Result.h"

namespace tessera {

// The persistent key-value defaults (device token, push data and the like), kept as a
// JSON object in one file. Every change is written at once, atomically: a crash leaves
// either the old or the new file, never a torn one.
class Defaults {
  public:
    // Reads the file if it exists; a missing or unreadable file starts empty (the
    // damaged file is kept aside as <path>.corrupt rather than overwritten).
    explicit Defaults(std::string path);

    std::optional<nlohmann::json> value(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;

    Status setValue(const std::string& key, nlohmann::json value);
    Status remove(const std::string& key);

    const std::string& path() const { return path_; }

  private:
    Status save() const;

    std::string path_;
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace tessera
