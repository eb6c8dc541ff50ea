#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/EUExBase.h"
#include "bridge/EUExManager.h"
#include "bridge/PageChannel.h"

namespace tessera::testing {

// What the recording plug-ins of one test saw, in order across all of them.
struct PluginLog {
    std::vector<std::string> calls;    // "uexName.method(arg|arg)"
    std::vector<std::string> cleaned;  // script names, in the order clean reached them
};

// A plug-in that records its calls and cleaning. Methods: "run" (none needed, reads up
// to two), "two" (two needed), "callback" (one needed, reads a second; evaluates
// "cb(<first argument>)" in its page).
class RecordingPlugin final : public EUExBase {
  public:
    static const MethodTable& methods() {
        static const MethodTable table = MethodTable::of<RecordingPlugin>({
            {"run", 0, &RecordingPlugin::run},
            {"two", 1, &RecordingPlugin::two},
            {"callback", 2, &RecordingPlugin::callback},
        });
        return table;
    }
    RecordingPlugin(PageChannel& page, std::string name, int type, std::shared_ptr<PluginLog> log)
        : EUExBase(page, methods()), name_(std::move(name)), log_(std::move(log)) {
        mType = type;
    }

    // Runs inside a call, before it is recorded.
    std::function<void()> onCall;

    void clean() override { log_->cleaned.push_back(name_); }

    void run(const std::optional<std::string>& first, const std::optional<std::string>& second) {
        record("run", {first, second});
    }
    void two(const std::string& first, const std::string& second) {
        record("two", {first, second});
    }
    void callback(const std::string& first, const std::optional<std::string>& second) {
        record("callback", {first, second});
        evaluate("cb(" + first + ")");
    }

  private:
    void record(const std::string& method, const std::vector<std::optional<std::string>>& args) {
        if (onCall) {
            onCall();
        }
        std::string call = name_ + "." + method + "(";
        bool first = true;
        for (const auto& arg : args) {
            if (arg) {
                call += (first ? "" : "|") + *arg;
                first = false;
            }
        }
        log_->calls.push_back(call + ")");
    }

    std::string name_;
    std::shared_ptr<PluginLog> log_;
};

// Puts a recording plug-in under the name in the page's registry and returns it.
inline RecordingPlugin& installRecordingPlugin(PageChannel& page, const std::string& name, int type,
                                               const std::shared_ptr<PluginLog>& log) {
    auto plugin = std::make_unique<RecordingPlugin>(page, name, type, log);
    RecordingPlugin& ref = *plugin;
    page.pluginRegistry()->replacePlugin(name, std::move(plugin));
    return ref;
}

}  // namespace tessera::testing
