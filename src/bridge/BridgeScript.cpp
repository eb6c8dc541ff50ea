#include "bridge/BridgeScript.h"

#include <glib.h>

#include "util/AppEnvironment.h"
#include "util/GLibPtr.h"

namespace tessera {

namespace {

struct ScriptOverride {
    bool active = false;
    std::optional<std::string> script;
};

ScriptOverride& scriptOverride() {
    static ScriptOverride instance;
    return instance;
}

}  // namespace

void setBridgeScriptOverride(std::optional<std::string> script) {
    scriptOverride() = ScriptOverride{true, std::move(script)};
}

void clearBridgeScriptOverride() {
    scriptOverride() = ScriptOverride{};
}

std::optional<std::string> loadBridgeScript() {
    if (scriptOverride().active) {
        return scriptOverride().script;
    }
    const std::string& bundle = AppEnvironment::current().bundlePath();
    if (bundle.empty()) {
        return std::nullopt;
    }
    // The bundle holds the script as plain text for now; decrypting the packed form
    // will be added here and nowhere else.
    std::string path = bundle + "/uex/uex.js";
    char* raw = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &raw, &length, nullptr)) {
        return std::nullopt;
    }
    GUniqueString contents(raw);
    return std::string(raw, length);
}

}  // namespace tessera
