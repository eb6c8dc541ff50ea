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

namespace {

// These names are the contract with the pages: a page defines a function under the name to receive
// the answer, so changing one silently cuts off existing pages.
constexpr std::string_view kCbGetId = "uexTessera.cbGetId";
constexpr std::string_view kCbGetVersion = "uexTessera.cbGetVersion";
constexpr std::string_view kCbGetPlatform = "uexTessera.cbGetPlatform";
constexpr std::string_view kCbCleanCache = "uexTessera.cbCleanCache";
constexpr std::string_view kCbGetWidgetNumber = "uexTessera.cbGetWidgetNumber";
constexpr std::string_view kCbGetWidgetInfo = "uexTessera.cbGetWidgetInfo";
constexpr std::string_view kCbGetCurrentWidgetInfo = "uexTessera.cbGetCurrentWidgetInfo";
constexpr std::string_view kCbGetMainWidgetId = "uexTessera.cbGetMainWidgetId";

// The platform code pages receive for this system.
constexpr int kPlatformCode = 0;

}  // namespace

const MethodTable EUExTessera::kMethods = MethodTable::of<EUExTessera>({
    {"getId", 0, &EUExTessera::getId},
    {"getVersion", 1, &EUExTessera::getVersion},
    {"getPlatform", 2, &EUExTessera::getPlatform},
    {"exit", 3, &EUExTessera::exit},
    {"cleanCache", 4, &EUExTessera::cleanCache},
    {"getWidgetNumber", 5, &EUExTessera::getWidgetNumber},
    // The index is read like every integer ("abc" is 0); without one the answer is 1.
    {"getWidgetInfo", 6, &EUExTessera::getWidgetInfoWithIndex},
    {"getCurrentWidgetInfo", 7, &EUExTessera::getCurrentWidgetInfo},
    {"getMainWidgetId", 8, &EUExTessera::getMainWidgetId},
});

EUExTessera::EUExTessera(EBrowserView& view)
    : EUExBase(static_cast<PageChannel&>(view), kMethods), view_(view) {}

// Destroying the plug-in also drops mLeaveAlert, so an alert still open does not outlast it.
EUExTessera::~EUExTessera() = default;

// Keys appear in the order of the put calls, because ordered_json keeps insertion order. A record
// with only an appId of a1 and a name of Mail gives {"appId":"a1","name":"Mail"}. The texts must
// be UTF-8, since dump() throws on other bytes.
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
    return view_.meBrwCtrler ? view_.meBrwCtrler->mwWgtMgr : nullptr;
}

// The installation id exists once the platform server has registered the installation.
void EUExTessera::getId() {
    WWidgetMgr* manager = widgetManager();
    std::optional<std::string> id = manager ? manager->tesseraID() : std::nullopt;
    if (id) {
        jsSuccessWithName(kCbGetId, kNoOpId, DataType::Text, id);
    } else {
        jsFailedWithOpId(kNoOpId, Fault(0, "tessera not register success"));
    }
}

void EUExTessera::getVersion() {
    WWidgetMgr* manager = widgetManager();
    std::optional<std::string> version = manager ? manager->TesseraVersion() : std::nullopt;
    if (version) {
        jsSuccessWithName(kCbGetVersion, kNoOpId, DataType::Text, version);
    } else {
        jsFailedWithOpId(kNoOpId, Fault(0, "no version"));
    }
}

void EUExTessera::getPlatform() {
    jsSuccessWithName(kCbGetPlatform, kNoOpId, DataType::Integer, kPlatformCode);
}

void EUExTessera::exit() {
    // The handle has to be kept, or the alert would close as soon as this returns. A repeated call
    // creates the new alert first and then releases the earlier one.
    mLeaveAlert = askToLeaveApplication(RemovalLog::EveryEntry);
}

// Only the main widget may clear the cache every widget's pages share.
void EUExTessera::cleanCache() {
    const std::shared_ptr<WWidget>& current = view_.mwWgt;
    AppControl* control = platform().appControl;
    // The right to clear is checked before the control, so a page of another widget gets the plain
    // failure without the console message.
    if (!current || current->wgtType != F_WWIDGET_MAINWIDGET) {
        jsSuccessWithName(kCbCleanCache, kNoOpId, DataType::Integer, kFailed);
        return;
    }
    if (!control) {
        consoleLog("no application control is installed; the web cache is not cleared");
        jsSuccessWithName(kCbCleanCache, kNoOpId, DataType::Integer, kFailed);
        return;
    }
    // No result comes back from this call, so the success below says only that clearing was
    // requested.
    control->clearWebCache();
    jsSuccessWithName(kCbCleanCache, kNoOpId, DataType::Integer, kSucceeded);
}

void EUExTessera::getWidgetNumber() {
    GUNSLog("[EUExTessera getWidgetNumber]");
    WWidgetMgr* manager = widgetManager();
    // Without a manager the answer is 0, which a page cannot tell from an empty list.
    jsSuccessWithName(kCbGetWidgetNumber, kNoOpId, DataType::Integer,
                      manager ? manager->widgetNumber() : 0);
}

// The list is the one the last getWidgetNumber built; before that every index answers 1,
// and so does a command without an index.
void EUExTessera::getWidgetInfoWithIndex(const std::optional<int>& index) {
    if (index) {
        GUNSLog("index=%d", *index);
    }
    WWidgetMgr* manager = widgetManager();
    std::shared_ptr<WWidget> widget = manager && index ? manager->wgtDataByID(*index) : nullptr;
    if (!widget) {
        jsSuccessWithName(kCbGetWidgetInfo, kNoOpId, DataType::Integer, kFailed);
        return;
    }
    jsSuccessWithName(kCbGetWidgetInfo, kNoOpId, DataType::Json,
                      std::optional<std::string>(widgetJson(*widget)));
}

void EUExTessera::getCurrentWidgetInfo() {
    // The calling page's widget comes straight from the view, so this works even when there is no
    // controller or manager.
    const std::shared_ptr<WWidget>& current = view_.mwWgt;
    if (!current) {
        jsSuccessWithName(kCbGetCurrentWidgetInfo, kNoOpId, DataType::Integer, kFailed);
        return;
    }
    jsSuccessWithName(kCbGetCurrentWidgetInfo, kNoOpId, DataType::Json,
                      std::optional<std::string>(widgetJson(*current)));
}

void EUExTessera::getMainWidgetId() {
    WWidgetMgr* manager = widgetManager();
    std::shared_ptr<WWidget> main = manager ? manager->mainWidget() : nullptr;
    // A missing manager, main widget or appId gives the text "-1" through the normal callback, not
    // an error, so pages must compare against it.
    std::optional<std::string> appId =
        main && main->appId ? main->appId : std::optional<std::string>("-1");
    jsSuccessWithName(kCbGetMainWidgetId, kNoOpId, DataType::Text, appId);
}

}  // namespace tessera
