#include "plugins/widget/EUExTessera.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "browser/EBrowserController.h"
#include "browser/EBrowserView.h"
#include "platform/AppControl.h"
#include "platform/Platform.h"
#include "plugins/widget/LeaveApplication.h"
#include "util/Log.h"
#include "widget/WWidget.h"
#include "widget/WWidgetMgr.h"

namespace tessera {

// The platform code pages receive for this system.
constexpr int kPlatformCode = 0;

EUExTessera::EUExTessera(EBrowserView& view) : EUExBase(view) {
    mType = 16;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"getId", kGetId, 0},
        {"getVersion", kGetVersion, 0},
        {"getPlatform", kGetPlatform, 0},
        {"exit", kExit, 0},
        {"cleanCache", kCleanCache, 0},
        {"getWidgetNumber", kGetWidgetNumber, 0},
        {"getWidgetInfo", kGetWidgetInfo, 1},
        {"getCurrentWidgetInfo", kGetCurrentWidgetInfo, 0},
        {"getMainWidgetId", kGetMainWidgetId, 0},
    });
}

EUExTessera::~EUExTessera() = default;

void EUExTessera::callMethod(int index, const Arguments& args) {
    switch (static_cast<Method>(index)) {
        case kGetId:
            getId();
            break;
        case kGetVersion:
            getVersion();
            break;
        case kGetPlatform:
            getPlatform();
            break;
        case kExit:
            exit();
            break;
        case kCleanCache:
            cleanCache();
            break;
        case kGetWidgetNumber:
            getWidgetNumber();
            break;
        case kGetWidgetInfo:
            getWidgetInfoWithIndex(args[0]);
            break;
        case kGetCurrentWidgetInfo:
            getCurrentWidgetInfo();
            break;
        case kGetMainWidgetId:
            getMainWidgetId();
            break;
    }
}

std::string EUExTessera::widgetJson(const WWidget& widget) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    auto put = [&](const char* key, const std::optional<std::string>& value) {
        if (value) {
            object[key] = *value;
        }
    };
    put("appId", widget.appId);
    put("widgetId", widget.widgetId);
    put("name", widget.widgetName);
    put("icon", widget.iconPath);
    put("version", widget.ver);
    return object.dump();
}

WWidgetMgr* EUExTessera::widgetManager() const {
    return meBrwView->meBrwCtrler ? meBrwView->meBrwCtrler->mwWgtMgr : nullptr;
}

// The installation id exists once the platform server has registered the installation.
void EUExTessera::getId() {
    WWidgetMgr* manager = widgetManager();
    std::optional<std::string> id = manager ? manager->tesseraID() : std::nullopt;
    if (id) {
        jsSuccessWithName("uexTessera.cbGetId", 0, 0, id);
    } else {
        jsFailedWithOpId(0, 0, "tessera not register success");
    }
}

void EUExTessera::getVersion() {
    WWidgetMgr* manager = widgetManager();
    std::optional<std::string> version = manager ? manager->TesseraVersion() : std::nullopt;
    if (version) {
        jsSuccessWithName("uexTessera.cbGetVersion", 0, 0, version);
    } else {
        jsFailedWithOpId(0, 0, "no version");
    }
}

void EUExTessera::getPlatform() {
    jsSuccessWithName("uexTessera.cbGetPlatform", 0, 2, kPlatformCode);
}

void EUExTessera::exit() {
    mLeaveAlert = askToLeaveApplication(RemovalLog::EveryEntry);
}

// Only the main widget may clear the cache every widget's pages share.
void EUExTessera::cleanCache() {
    const std::shared_ptr<WWidget>& current = meBrwView->mwWgt;
    AppControl* control = platform().appControl;
    if (!current || current->wgtType != F_WWIDGET_MAINWIDGET) {
        jsSuccessWithName("uexTessera.cbCleanCache", 0, 2, 1);
        return;
    }
    if (!control) {
        consoleLog("no application control is installed; the web cache is not cleared");
        jsSuccessWithName("uexTessera.cbCleanCache", 0, 2, 1);
        return;
    }
    control->clearWebCache();
    jsSuccessWithName("uexTessera.cbCleanCache", 0, 2, 0);
}

void EUExTessera::getWidgetNumber() {
    GUNSLog("[EUExTessera getWidgetNumber]");
    WWidgetMgr* manager = widgetManager();
    jsSuccessWithName("uexTessera.cbGetWidgetNumber", 0, 2, manager ? manager->widgetNumber() : 0);
}

// The list is the one the last getWidgetNumber built; before that every index answers 1.
void EUExTessera::getWidgetInfoWithIndex(const std::string& index) {
    const int position = intValue(index);
    GUNSLog("index=%d", position);
    WWidgetMgr* manager = widgetManager();
    std::shared_ptr<WWidget> widget = manager ? manager->wgtDataByID(position) : nullptr;
    if (!widget) {
        jsSuccessWithName("uexTessera.cbGetWidgetInfo", 0, 2, 1);
        return;
    }
    jsSuccessWithName("uexTessera.cbGetWidgetInfo", 0, 1,
                      std::optional<std::string>(widgetJson(*widget)));
}

void EUExTessera::getCurrentWidgetInfo() {
    const std::shared_ptr<WWidget>& current = meBrwView->mwWgt;
    if (!current) {
        jsSuccessWithName("uexTessera.cbGetCurrentWidgetInfo", 0, 2, 1);
        return;
    }
    jsSuccessWithName("uexTessera.cbGetCurrentWidgetInfo", 0, 1,
                      std::optional<std::string>(widgetJson(*current)));
}

void EUExTessera::getMainWidgetId() {
    WWidgetMgr* manager = widgetManager();
    std::shared_ptr<WWidget> main = manager ? manager->mainWidget() : nullptr;
    std::optional<std::string> appId =
        main && main->appId ? main->appId : std::optional<std::string>("-1");
    jsSuccessWithName("uexTessera.cbGetMainWidgetId", 0, 0, appId);
}

}  // namespace tessera
