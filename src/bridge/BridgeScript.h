#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessera {

// The page-side half of the bridge, injected into every page a browser view finishes
// loading. This is the one place that knows where the script lives and how it is
// stored; no value when it is missing or cannot be read.
std::optional<std::string> loadBridgeScript();

// The bridge as a page runs it at its document start: only a page whose address starts
// with one of the prefixes (see bridgePagePrefixes) defines the plug-in objects, and it
// knows its page token from the first moment. The prefixes and the token are written into
// the script as script strings.
std::string documentStartBridge(const std::string& bridgeScript, const std::string& pageToken,
                                const std::vector<std::string>& prefixes);

// The bridge for a page that did not get it at its document start, evaluated once it has
// loaded: it runs only in the page of that address that holds no token yet, so a page
// that has replaced it in the meantime gets nothing.
std::string lateBridge(const std::string& bridgeScript, const std::string& pageToken,
                       const std::string& pageUrl);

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
