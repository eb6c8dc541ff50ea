#include "bridge/BridgeScript.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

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

namespace {

std::string scriptString(const std::string& text) {
    // JSON text is a script string; the line separators a script string cannot hold are
    // escaped too.
    std::string quoted =
        nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    return quoted;
}

std::string definePageToken(const std::string& pageToken) {
    return "Object.defineProperty(window,'__uexPageToken',{value:" + scriptString(pageToken) +
           ",configurable:true,enumerable:false,writable:false});\n";
}

}  // namespace

std::string documentStartBridge(const std::string& bridgeScript, const std::string& pageToken,
                                const std::vector<std::string>& prefixes) {
    std::string list;
    for (const std::string& prefix : prefixes) {
        list += (list.empty() ? "" : ",") + scriptString(prefix);
    }
    return "(function(){var p=[" + list +
           "],h=String(location.href),i;for(i=0;i<p.length&&h.indexOf(p[i])!==0;i++){}"
           "if(i===p.length){return;}\n" +
           definePageToken(pageToken) + bridgeScript + "\n})();";
}

std::string lateBridge(const std::string& bridgeScript, const std::string& pageToken,
                       const std::string& pageUrl) {
    return "if(window.__uexPageToken===undefined&&String(location.href).split('#')[0]===" +
           scriptString(pageUrl.substr(0, pageUrl.find('#'))) + "){\n" +
           definePageToken(pageToken) + bridgeScript + "\n}";
}

}  // namespace tessera
