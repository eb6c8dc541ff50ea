#include "bridge/EUExManager.h"

#include <algorithm>

#include "bridge/BridgeTrace.h"
#include "bridge/PageChannel.h"
#include "bridge/PluginFactory.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "util/Log.h"

namespace tessera {

EUExManager::EUExManager(PageChannel& view) : eBrwView(&view) {
    const PluginFactory* factory = installedPluginFactory();
    if (!factory) {
        return;
    }
    for (std::string_view name : factory->cleanOrder()) {
        cleanOrder_.emplace_back(name);
    }
    for (std::string_view name : factory->pluginNames()) {
        // A name the factory makes nothing for enters neither the map nor the creation order, so
        // commands to it are ignored and cleaning skips it.
        if (std::unique_ptr<EUExBase> created = factory->create(name, view)) {
            creationOrder_.emplace_back(name);
            uexObjDict.emplace(std::string(name), std::move(created));
        }
    }
}

EUExManager::~EUExManager() {
    // Plug-ins go in the reverse order of their creation, before any alert they might
    // still be asked about.
    for (auto name = creationOrder_.rbegin(); name != creationOrder_.rend(); ++name) {
        auto it = uexObjDict.find(*name);
        if (it != uexObjDict.end()) {
            // Resetting the pointer keeps the entry, so a lookup of this name during the rest of
            // the teardown answers null.
            it->second.reset();
        }
    }
    uexObjDict.clear();
    mAlerts.clear();
}

EUExBase* EUExManager::plugin(std::string_view name) const {
    auto it = uexObjDict.find(std::string(name));
    return it == uexObjDict.end() ? nullptr : it->second.get();
}

std::unique_ptr<EUExBase> EUExManager::replacePlugin(const std::string& name,
                                                     std::unique_ptr<EUExBase> replacement) {
    // For an unknown name this inserts an empty slot, so the caller gets null back. Such a name
    // joins neither order list: clean() passes it by, and it is destroyed by the final clear of
    // the map.
    std::unique_ptr<EUExBase>& slot = uexObjDict[name];
    std::unique_ptr<EUExBase> previous = std::move(slot);
    slot = std::move(replacement);
    return previous;
}

// 1. Find the plug-in by its script name (exact match); unknown names do nothing.
// 2. Its type code decides (dispatchForType).
void EUExManager::doAction(const Command& command) {
    if (BridgeTrace* trace = activeBridgeTrace()) {
        trace->commandDispatched(command);
    }
    EUExBase* target = plugin(command.object);
    if (!target) {
        return;
    }
    switch (dispatchForType(target->mType)) {
        case TypeDispatch::ToPlugin:
            target->doAction(command);
            break;
        case TypeDispatch::Nothing:
            break;
        case TypeDispatch::NotImplemented:
            showNotImplementedAlert();
            break;
    }
}

void EUExManager::showNotImplementedAlert() {
    Dialogs* dialogs = platform().dialogs;
    if (!dialogs) {
        consoleLog("该功能暂未实现，正在实现中。。。");
        return;
    }
    // Answered alerts are dropped here, when the next one is due, since the answer callback only
    // sets a flag and leaves its own handle alone.
    std::erase_if(mAlerts, [](const ShownAlert& alert) { return *alert.answered; });
    // The callback shares ownership of the flag and does not capture the registry, so the flag
    // stays valid for as long as either side holds it.
    auto answered = std::make_shared<bool>(false);
    AlertRequest request{"注意", "该功能暂未实现，正在实现中。。。", {"确定"}};
    std::unique_ptr<DialogHandle> handle =
        dialogs->showAlert(request, [answered](int, const std::string&) { *answered = true; });
    mAlerts.push_back(ShownAlert{std::move(handle), std::move(answered)});
}

void EUExManager::notifyDocChange() {
    clean();
}

void EUExManager::clean() {
    for (const std::string& name : cleanOrder_) {
        if (EUExBase* target = plugin(name)) {
            target->clean();
        }
    }
}

}  // namespace tessera
