#pragma once

#include <optional>
#include <string>

namespace tessera {

// The page-side half of the bridge, injected into every page a browser view finishes
// loading. This is the one place that knows where the script lives and how it is
// stored; no value when it is missing or cannot be read.
std::optional<std::string> loadBridgeScript();

// Tests replace the script for the whole process (nullopt: the script is missing).
// The override stays until cleared.
void setBridgeScriptOverride(std::optional<std::string> script);
void clearBridgeScriptOverride();

// Overrides the script for the lifetime of the object.
class ScopedBridgeScriptOverride {
  public:
    explicit ScopedBridgeScriptOverride(std::optional<std::string> script) {
        setBridgeScriptOverride(std::move(script));
    }
    ~ScopedBridgeScriptOverride() { clearBridgeScriptOverride(); }
    ScopedBridgeScriptOverride(const ScopedBridgeScriptOverride&) = delete;
    ScopedBridgeScriptOverride& operator=(const ScopedBridgeScriptOverride&) = delete;
};

}  // namespace tessera
