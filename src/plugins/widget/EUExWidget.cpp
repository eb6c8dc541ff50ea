#include "plugins/widget/EUExWidget.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "browser/BAnimition.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWidgetContainer.h"
#include "browser/EBrowserWindow.h"
#include "browser/EBrowserWindowContainer.h"
#include "platform/MainLoop.h"
#include "platform/Platform.h"
#include "plugins/widget/LeaveApplication.h"
#include "util/Defaults.h"
#include "util/Format.h"
#include "util/Log.h"
#include "util/TextCoding.h"
#include "widget/FileEncrypt.h"
#include "widget/WWidget.h"
#include "widget/WWidgetMgr.h"

namespace tessera {

namespace {

constexpr std::string_view kCbStartWidget = "uexWidget.cbStartWidget";
constexpr std::string_view kCbRemoveWidget = "uexWidget.cbRemoveWidget";
constexpr std::string_view kCbGetOpenerInfo = "uexWidget.cbGetOpenerInfo";
constexpr std::string_view kCbCheckUpdate = "uexWidget.cbCheckUpdate";
constexpr std::string_view kCbGetPushInfo = "uexWidget.cbGetPushInfo";

// What cbStartWidget answers besides kSucceeded.
constexpr int kStartMissingArgument = 1;
constexpr int kStartNotStartable = 2;

// The error loadApp reports without any address.
constexpr int kLoadAppWithoutAddress = 1220501;

bool showsMainWidget(const EBrowserWindowContainer* container) {
    return container && container->mwWgt && container->mwWgt->wgtType == F_WWIDGET_MAINWIDGET;
}

// Texts of the update reply go to the page as texts, whatever the reply made of them.
std::string textOf(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

// Where a missing argument has an answer of its own, the method reads it optionally
// and gives that answer.
const MethodTable EUExWidget::kMethods = MethodTable::of<EUExWidget>({
    // A missing appId, animation id, result function or opener information is answered
    // with cbStartWidget 1.
    {"startWidget", 0, &EUExWidget::startWidgetWithAppId},
    // Without a result the widget is finished all the same.
    {"finishWidget", 1, &EUExWidget::finishWidgetWithRet},
    {"removeWidget", 2, &EUExWidget::removeWidgetWithAppId},
    {"setMySpaceInfo", 3, &EUExWidget::setMySpaceInfoWithAnimiId},
    {"getOpenerInfo", 4, &EUExWidget::getOpenerInfo},
    // Without an application address (missing or empty) the web address is opened;
    // without either, 1220501 is reported.
    {"loadApp", 5, &EUExWidget::loadApp},
    {"checkUpdate", 6, &EUExWidget::checkUpdate},
    {"getPushInfo", 7, &EUExWidget::getPushInfo},
});

EUExWidget::EUExWidget(EBrowserView& view)
    : EUExBase(static_cast<PageChannel&>(view), kMethods), view_(view) {}

EUExWidget::~EUExWidget() = default;

WWidgetMgr* EUExWidget::widgetManager() const {
    return view_.meBrwCtrler ? view_.meBrwCtrler->mwWgtMgr : nullptr;
}

EBrowserWidgetContainer* EUExWidget::widgetContainer() const {
    return view_.meBrwCtrler ? view_.meBrwCtrler->widgetContainer() : nullptr;
}

EBrowserWindowContainer* EUExWidget::callingContainer() const {
    return view_.meBrwWnd ? &view_.meBrwWnd->brwWndContainer() : nullptr;
}

std::shared_ptr<WWidget> EUExWidget::getStartWgtByAppId(const std::string& appId) const {
    WWidgetMgr* manager = widgetManager();
    const std::shared_ptr<WWidget>& current = view_.mwWgt;
    if (!manager || !current) {
        return nullptr;
    }
    if (std::shared_ptr<WWidget> plugin = manager->wgtPluginDataByAppId(appId, *current)) {
        return plugin;
    }
    if (current->wgtType == F_WWIDGET_SPACEWIDGET) {
        return manager->wgtDataByAppId(appId);
    }
    return nullptr;
}

// 1. Every argument must be there and the appId must not be empty.
// 2. The record comes from the current widget's plug-in widgets, or, for the space widget,
//    from the installed widgets.
// 3. The widget container starts it: a widget that runs comes to the front again as it is,
//    with the new opener details; otherwise it gets a window container of its own, which
//    comes to the front once its start page has loaded.
void EUExWidget::startWidgetWithAppId(const Filled<std::string>& appId,
                                      const std::optional<WindowTransition>& transition,
                                      const std::optional<std::string>& forRet,
                                      const std::optional<std::string>& openerInfo) {
    GUNSLog("[EUExWidget startWidget]");
    if (!appId || !transition || !forRet || !openerInfo) {
        jsSuccessWithName(kCbStartWidget, kNoOpId, DataType::Integer, kStartMissingArgument);
        return;
    }
    std::shared_ptr<WWidget> record = getStartWgtByAppId(*appId);
    EBrowserWidgetContainer* widgets = widgetContainer();
    if (!record || !widgets) {
        jsSuccessWithName(kCbStartWidget, kNoOpId, DataType::Integer, kStartNotStartable);
        return;
    }
    widgets->startWidget(*appId, std::move(record), callingContainer(), *transition, *forRet,
                         *openerInfo);
    // A widget that cannot load (its start page is missing or unreadable) has no container
    // with its start page asked for; it is answered like one that cannot be found, since
    // it will never show.
    EBrowserWindowContainer* started = widgets->brwWndContainerForKey(*appId);
    started = started && started->startPageLoaded() ? started : nullptr;
    jsSuccessWithName(kCbStartWidget, kNoOpId, DataType::Integer,
                      started ? kSucceeded : kStartNotStartable);
}

// The main widget cannot be finished: its page asks to leave the application. Any other
// widget is finished by the widget container (its result goes to the opener's function).
void EUExWidget::finishWidgetWithRet(const std::optional<std::string>& ret) {
    GUNSLog("[EUExWidget finishWidget]");
    EBrowserWindowContainer* container = callingContainer();
    EBrowserWidgetContainer* widgets = widgetContainer();
    if (!container || !widgets) {
        return;
    }
    if (showsMainWidget(container)) {
        mLeaveAlert = askToLeaveApplication(RemovalLog::FailuresOnly);
        return;
    }
    widgets->finishWidget(*container, ret.value_or(std::string()));
}

// Any widget may remove itself; only the main and the space widget may remove others.
void EUExWidget::removeWidgetWithAppId(const std::string& appId) {
    GUNSLog("[EUExWidget removeWidget]");
    WWidgetMgr* manager = widgetManager();
    const std::shared_ptr<WWidget>& current = view_.mwWgt;
    if (!manager || !current) {
        jsSuccessWithName(kCbRemoveWidget, kNoOpId, DataType::Integer, kFailed);
        return;
    }
    if (current->appId && *current->appId == appId) {
        (void)manager->removeWgtByAppId(appId);
        jsSuccessWithName(kCbRemoveWidget, kNoOpId, DataType::Integer, kSucceeded);
        return;
    }
    if (current->wgtType != F_WWIDGET_MAINWIDGET && current->wgtType != F_WWIDGET_SPACEWIDGET) {
        jsSuccessWithName(kCbRemoveWidget, kNoOpId, DataType::Integer, kFailed);
        return;
    }
    jsSuccessWithName(kCbRemoveWidget, kNoOpId, DataType::Integer,
                      manager->removeWgtByAppId(appId) == 0 ? kSucceeded : kFailed);
}

// Only the main widget passes details to its space widget. The space widget's container is
// made here when it does not run yet; the tool bar's button loads and shows it. An empty
// transition or function keeps the one before.
void EUExWidget::setMySpaceInfoWithAnimiId(const OrBlank<WindowTransition>& transition,
                                           const std::string& forRet,
                                           const std::string& openerInfo) {
    GUNSLog("[EUExWidget setMySpaceInfo]");
    EBrowserWindowContainer* caller = callingContainer();
    EBrowserWidgetContainer* widgets = widgetContainer();
    WWidgetMgr* manager = widgetManager();
    if (!showsMainWidget(caller) || !widgets || !manager) {
        return;
    }
    std::shared_ptr<WWidget> space = manager->spaceWidget();
    if (!space || !space->appId) {
        return;
    }
    EBrowserWindowContainer* container = widgets->brwWndContainerForKey(*space->appId);
    if (!container) {
        container = widgets->makeBrwWndContainer(*space->appId, space);
        if (!container) {
            return;
        }
    }
    container->setSpaceDetails(
        transition, forRet.empty() ? std::nullopt : std::optional<std::string>(forRet), openerInfo);
}

void EUExWidget::getOpenerInfo() {
    EBrowserWindowContainer* container = callingContainer();
    if (container && container->openerInfo()) {
        jsSuccessWithName(kCbGetOpenerInfo, kNoOpId, DataType::Text, container->openerInfo());
    }
}

// 1. Without an application address, a web address leaves for the browser; nothing at all
//    is an error.
// 2. Otherwise the address goes to the application registered for it, when there is one.
void EUExWidget::loadApp(const Filled<std::string>& appUrl,
                         const std::optional<std::string>& /*filter*/,
                         const std::optional<std::string>& webUrl) {
    GUNSLog("[EUExWidget loadApp],%@", appUrl.value_or("(null)"));
    MainLoop* loop = platform().mainLoop;
    if (!appUrl) {
        if (webUrl && webUrl->starts_with("http://")) {
            if (loop) {
                (void)loop->openUrl(*webUrl);
            }
        } else {
            jsFailedWithOpId(kNoOpId, Fault(kLoadAppWithoutAddress, kFaultInvalidArgument));
        }
        return;
    }
    // A local file handed to another application must be one the page may read itself.
    if (appUrl->starts_with("file:")) {
        std::optional<std::string> file = FileEncrypt::localPathOf(*appUrl);
        if (!file || !confineResolvedPath(*file, FileAccess::Read, "uexWidget.loadApp")) {
            return;
        }
    }
    if (loop && loop->canOpenUrl(*appUrl)) {
        NSLog("url = %@", *appUrl);
        (void)loop->openUrl(*appUrl);
    }
}

std::string EUExWidget::updateResultJson(const std::optional<UpdateDict>& reply) {
    nlohmann::ordered_json answer;
    const nlohmann::json* status = reply && reply->is_object() && reply->contains("statusCode")
                                       ? &(*reply)["statusCode"]
                                       : nullptr;
    if (!status || !status->is_number_integer() || status->get<int>() != 200) {
        answer["result"] = 2;
    } else if (reply->size() == 1) {
        answer["result"] = 1;
    } else {
        answer["result"] = 0;
        static constexpr std::pair<const char*, const char*> kFields[] = {
            {"name", "updateFileName"},
            {"url", "updateFileUrl"},
            {"size", "fileSize"},
            {"version", "version"},
        };
        for (const auto& [key, replyKey] : kFields) {
            if (auto it = reply->find(replyKey); it != reply->end()) {
                answer[key] = textOf(*it);
            }
        }
    }
    return answer.dump();
}

// The request runs on the main loop. The checks are a member, so a check still on its way
// when the plug-in goes (with its view, or at quit) is cancelled and never answers. The
// registry never cleans this plug-in, so an answer that arrives after the page changed
// reaches the view's new page.
void EUExWidget::checkUpdate() {
    const std::shared_ptr<WWidget>& widget = view_.mwWgt;
    if (!widget || !widget->ver || !widget->appId) {
        jsSuccessWithName(kCbCheckUpdate, kNoOpId, DataType::Json,
                          std::optional<std::string>(nlohmann::json{{"result", 3}}.dump()));
        return;
    }
    mUpdateChecks.wgtUpdate(*widget, [this](std::optional<UpdateDict> reply) {
        updateCallBack(updateResultJson(reply));
    });
}

void EUExWidget::updateCallBack(const std::string& json) {
    NSLog("jsonstr=%@", json);
    jsSuccessWithName(kCbCheckUpdate, kNoOpId, DataType::Json, std::optional<std::string>(json));
}

void EUExWidget::getPushInfo() {
    GUNSLog("getPushInfo");
    std::optional<nlohmann::json> stored;
    if (Defaults* defaults = platform().defaults) {
        stored = defaults->value("pushData");
    }
    std::optional<std::string> text;
    if (stored && !stored->is_null()) {
        text = textOf(*stored);
    }
    // The payload is never written out, not even on a developer channel: it may identify
    // the user.
    jsSuccessWithName(kCbGetPushInfo, kNoOpId, DataType::Text, text);
}

}  // namespace tessera
