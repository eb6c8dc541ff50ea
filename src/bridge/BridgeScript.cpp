#include "bridge/BridgeScript.h"

#include "util/AppEnvironment.h"
#include "util/BUtility.h"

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
    if (AppEnvironment::current().bundlePath().empty()) {
        return std::nullopt;
    }
    // The bundle holds the script AES-encrypted and Base64-encoded (tessera pack).
    return BUtility::AESDecryptFile(BUtility::getResPath("uex/uex.js"));
}

}  // namespace tessera
