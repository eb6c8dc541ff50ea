#include "bridge/BridgeScript.h"

#include <filesystem>
#include <system_error>

#include "util/AppEnvironment.h"
#include "util/BUtility.h"
#include "widget/BridgeScriptCipher.h"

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

// Every page load needs the script: it is decrypted once and kept while the file stays
// the same (same path, size and modification time).
struct DecryptedScript {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    std::optional<std::string> script;
};

std::optional<std::string> decryptCached(const std::string& path) {
    static DecryptedScript cache;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const auto modified =
        error ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, error);
    if (error) {
        cache = DecryptedScript{};
        return decryptBridgeScriptFile(path);
    }
    if (!cache.script || cache.path != path || cache.size != size || cache.modified != modified) {
        cache = DecryptedScript{path, size, modified, decryptBridgeScriptFile(path)};
    }
    return cache.script;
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
    return decryptCached(BUtility::getResPath("uex/uex.js"));
}

}  // namespace tessera
