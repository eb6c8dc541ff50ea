#pragma once

#include <glib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessera::testing {

// Keeps the values of environment variables and puts them back with restore() and at
// the end. GLib's private test bus (GTestDBus) unsets DISPLAY and changes the session
// bus address of the whole process; tests that start one keep both this way.
class KeptEnvironment {
  public:
    explicit KeptEnvironment(std::vector<std::string> names) {
        for (std::string& name : names) {
            const char* value = g_getenv(name.c_str());
            kept_.emplace_back(std::move(name),
                               value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~KeptEnvironment() { restore(); }
    KeptEnvironment(const KeptEnvironment&) = delete;
    KeptEnvironment& operator=(const KeptEnvironment&) = delete;

    void restore() const {
        for (const auto& [name, value] : kept_) {
            if (value) {
                g_setenv(name.c_str(), value->c_str(), TRUE);
            } else {
                g_unsetenv(name.c_str());
            }
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

}  // namespace tessera::testing
