#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/EUExBase.h"
#include "bridge/EUExManager.h"
#include "browser/EBrowserView.h"

namespace tessera::testing {

// What the recording plug-ins of one test saw, in order across all of them.
struct PluginLog {
    std::vector<std::string> calls;    // "uexName.method(arg|arg)"
    std::vector<std::string> cleaned;  // script names, in the order clean reached them
};

// A plug-in that records its calls and cleaning. Methods: "run" (no arguments needed),
// "two" (two needed), "callback" (evaluates "cb(<first argument>)" in its view).
class RecordingPlugin final : public EUExBase {
  public:
    RecordingPlugin(EBrowserView& view, std::string name, int type, std::shared_ptr<PluginLog> log)
        : EUExBase(view), name_(std::move(name)), log_(std::move(log)) {
        mType = type;
        registerMethods({{"run", 0, 0}, {"two", 1, 2}, {"callback", 2, 1}});
    }

    // Runs inside a call, before it is recorded.
    std::function<void()> onCall;

    void clean() override { log_->cleaned.push_back(name_); }

  protected:
    void callMethod(int index, const Arguments& args) override {
        if (onCall) {
            onCall();
        }
        static const char* const kNames[] = {"run", "two", "callback"};
        std::string call = name_ + "." + kNames[index] + "(";
        for (size_t i = 0; i < args.size(); ++i) {
            call += (i ? "|" : "") + args[i];
        }
        log_->calls.push_back(call + ")");
        if (index == 2) {
            evaluate("cb(" + args[0] + ")");
        }
    }

  private:
    std::string name_;
    std::shared_ptr<PluginLog> log_;
};

// Puts a recording plug-in under the name in the view's registry and returns it.
inline RecordingPlugin& installRecordingPlugin(EBrowserView& view, const std::string& name,
                                               int type, const std::shared_ptr<PluginLog>& log) {
    auto plugin = std::make_unique<RecordingPlugin>(view, name, type, log);
    RecordingPlugin& ref = *plugin;
    view.meUExManager->replacePlugin(name, std::move(plugin));
    return ref;
}

}  // namespace tessera::testing
