#include "bridge/EUExManager.h"

#include <algorithm>

#include "bridge/BridgeTrace.h"
#include "browser/EBrowserView.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "plugins/data/EUExDownloaderMgr.h"
#include "plugins/data/EUExFileMgr.h"
#include "plugins/data/EUExLog.h"
#include "plugins/data/EUExSocketMgr.h"
#include "plugins/data/EUExUploaderMgr.h"
#include "plugins/data/EUExXmlHttpMgr.h"
#include "plugins/data/EUExZip.h"
#include "plugins/device/EUEXContact.h"
#include "plugins/device/EUExAudio.h"
#include "plugins/device/EUExCall.h"
#include "plugins/device/EUExCamera.h"
#include "plugins/device/EUExControl.h"
#include "plugins/device/EUExDevice.h"
#include "plugins/device/EUExEMail.h"
#include "plugins/device/EUExImageBrowser.h"
#include "plugins/device/EUExLocation.h"
#include "plugins/device/EUExPay.h"
#include "plugins/device/EUExSMS.h"
#include "plugins/device/EUExScanner.h"
#include "plugins/device/EUExSensor.h"
#include "plugins/device/EUExVideo.h"
#include "plugins/im/EUExJabber.h"
#include "plugins/widget/EUExTessera.h"
#include "plugins/widget/EUExWidget.h"
#include "plugins/window/EUExWindow.h"
#include "util/Log.h"

namespace tessera {

namespace {

using PluginFactory = std::unique_ptr<EUExBase> (*)(EBrowserView&);

template <typename Plugin>
std::unique_ptr<EUExBase> makePlugin(EBrowserView& view) {
    return std::make_unique<Plugin>(view);
}

struct PluginRow {
    std::string_view name;
    PluginFactory create;
};

// The registry's plug-ins in the order they are created.
const PluginRow kPlugins[] = {
    {"uexAudio", makePlugin<EUExAudio>},
    {"uexCall", makePlugin<EUExCall>},
    {"uexDevice", makePlugin<EUExDevice>},
    {"uexEmail", makePlugin<EUExEMail>},
    {"uexContact", makePlugin<EUEXContact>},
    {"uexFileMgr", makePlugin<EUExFileMgr>},
    {"uexSensor", makePlugin<EUExSensor>},
    {"uexSocketMgr", makePlugin<EUExSocketMgr>},
    {"uexVideo", makePlugin<EUExVideo>},
    {"uexCamera", makePlugin<EUExCamera>},
    {"uexSMS", makePlugin<EUExSMS>},
    {"uexLocation", makePlugin<EUExLocation>},
    {"uexJabber", makePlugin<EUExJabber>},
    {"uexUploaderMgr", makePlugin<EUExUploaderMgr>},
    {"uexTessera", makePlugin<EUExTessera>},
    {"uexWindow", makePlugin<EUExWindow>},
    {"uexWidget", makePlugin<EUExWidget>},
    {"uexScanner", makePlugin<EUExScanner>},
    {"uexXmlHttpMgr", makePlugin<EUExXmlHttpMgr>},
    {"uexZip", makePlugin<EUExZip>},
    {"uexPay", makePlugin<EUExPay>},
    {"uexDownloaderMgr", makePlugin<EUExDownloaderMgr>},
    {"uexLog", makePlugin<EUExLog>},
    {"uexControl", makePlugin<EUExControl>},
    {"uexImageBrowser", makePlugin<EUExImageBrowser>},
};

enum class Dispatch { ToPlugin, Nothing, NotImplemented };

Dispatch dispatchForType(int type) {
    if (type == 27) {
        return Dispatch::Nothing;
    }
    if (type == 3 || type == 17 || type >= 28 || type < 0) {
        return Dispatch::NotImplemented;
    }
    return Dispatch::ToPlugin;
}

}  // namespace

const std::vector<std::string_view>& EUExManager::pluginNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        for (const PluginRow& row : kPlugins) {
            list.push_back(row.name);
        }
        return list;
    }();
    return names;
}

const std::vector<std::string_view>& EUExManager::cleanOrder() {
    // uexCall comes before uexAudio, and uexWidget is left out: it keeps its state
    // across pages.
    static const std::vector<std::string_view> order = {
        "uexCall",          "uexAudio",    "uexDevice",     "uexEmail",        "uexContact",
        "uexFileMgr",       "uexSensor",   "uexSocketMgr",  "uexVideo",        "uexCamera",
        "uexSMS",           "uexLocation", "uexJabber",     "uexUploaderMgr",  "uexTessera",
        "uexWindow",        "uexScanner",  "uexXmlHttpMgr", "uexZip",          "uexPay",
        "uexDownloaderMgr", "uexLog",      "uexControl",    "uexImageBrowser",
    };
    return order;
}

EUExManager::EUExManager(EBrowserView& view, EBrowserController* brwCtrler)
    : eBrwCtrler(brwCtrler), eBrwView(&view) {
    for (const PluginRow& row : kPlugins) {
        uexObjDict.emplace(std::string(row.name), row.create(view));
    }
}

EUExManager::~EUExManager() {
    // Plug-ins go in the reverse order of their creation, before any alert they might
    // still be asked about.
    for (auto name = pluginNames().rbegin(); name != pluginNames().rend(); ++name) {
        auto it = uexObjDict.find(std::string(*name));
        if (it != uexObjDict.end()) {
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
    std::unique_ptr<EUExBase>& slot = uexObjDict[name];
    std::unique_ptr<EUExBase> previous = std::move(slot);
    slot = std::move(replacement);
    return previous;
}

// 1. Find the plug-in by its script name (exact match); unknown names do nothing.
// 2. Its type code decides: most codes dispatch to the plug-in, 27 does nothing, and
//    3, 17 and 28 or more stand for functions not implemented yet, which the user is
//    told about in an alert.
void EUExManager::doAction(const Command& command) {
    if (BridgeTrace* trace = activeBridgeTrace()) {
        trace->commandDispatched(command.toArray());
    }
    EUExBase* target = plugin(command.object);
    if (!target) {
        return;
    }
    switch (dispatchForType(target->mType)) {
        case Dispatch::ToPlugin:
            target->doAction(command);
            break;
        case Dispatch::Nothing:
            break;
        case Dispatch::NotImplemented:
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
    std::erase_if(mAlerts, [](const ShownAlert& alert) { return *alert.answered; });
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
    for (std::string_view name : cleanOrder()) {
        if (EUExBase* target = plugin(name)) {
            target->clean();
        }
    }
}

}  // namespace tessera
