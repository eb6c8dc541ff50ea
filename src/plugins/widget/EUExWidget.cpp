#include "plugins/widget/EUExWidget.h"

#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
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
#include "widget/WWidget.h"
#include "widget/WWidgetMgr.h"

namespace tessera {

namespace {

bool showsMainWidget(const EBrowserWindowContainer* container) {
    return container && container->mwWgt && container->mwWgt->wgtType == F_WWIDGET_MAINWIDGET;
}

// Texts of the update reply go to the page as texts, whatever the reply made of them.
std::string textOf(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

EUExWidget::EUExWidget(EBrowserView& view) : EUExBase(view) {
    mType = 23;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        // A missing appId, animation id, result function or opener information is answered with
        // cbStartWidget 1.
        {"startWidget", kStartWidget, 0},
        {"finishWidget", kFinishWidget, 1},
        {"removeWidget", kRemoveWidget, 1},
        {"setMySpaceInfo", kSetMySpaceInfo, 3},
        {"getOpenerInfo", kGetOpenerInfo, 0},
        // Without an application address the web address is opened; without either, 1220501 is
        // reported.
        {"loadApp", kLoadApp, 0},
        {"checkUpdate", kCheckUpdate, 0},
        {"getPushInfo", kGetPushInfo, 0},
    });
}

EUExWidget::~EUExWidget() = default;

void EUExWidget::callMethod(int index, const Arguments& args) {
    switch (static_cast<Method>(index)) {
        case kStartWidget:
            startWidgetWithAppId(args.optional(0), args.optional(1), args.optional(2),
                                 args.optional(3));
            break;
        case kFinishWidget:
            finishWidgetWithRet(args[0]);
            break;
        case kRemoveWidget:
            removeWidgetWithAppId(args[0]);
            break;
        case kSetMySpaceInfo:
            setMySpaceInfoWithAnimiId(args[0], args[1], args[2]);
            break;
        case kGetOpenerInfo:
            getOpenerInfo();
            break;
        case kLoadApp:
            // The second argument (filter information) has no use.
            loadApp(args.optional(0), args.optional(2));
            break;
        case kCheckUpdate:
            checkUpdate();
            break;
        case kGetPushInfo:
            getPushInfo();
            break;
    }
}

WWidgetMgr* EUExWidget::widgetManager() const {
    return meBrwView->meBrwCtrler ? meBrwView->meBrwCtrler->mwWgtMgr : nullptr;
}

EBrowserWidgetContainer* EUExWidget::widgetContainer() const {
    return meBrwView->meBrwCtrler ? meBrwView->meBrwCtrler->widgetContainer() : nullptr;
}

EBrowserWindowContainer* EUExWidget::callingContainer() const {
    return meBrwView->meBrwWnd ? &meBrwView->meBrwWnd->brwWndContainer() : nullptr;
}

std::shared_ptr<WWidget> EUExWidget::getStartWgtByAppId(const std::string& appId) const {
    WWidgetMgr* manager = widgetManager();
    const std::shared_ptr<WWidget>& current = meBrwView->mwWgt;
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
void EUExWidget::startWidgetWithAppId(const std::optional<std::string>& appId,
                                      const std::optional<std::string>& animiId,
                                      const std::optional<std::string>& forRet,
                                      const std::optional<std::string>& openerInfo) {
    GUNSLog("[EUExWidget startWidget]");
    constexpr const char* kCallback = "uexWidget.cbStartWidget";
    if (!appId || appId->empty() || !animiId || !forRet || !openerInfo) {
        jsSuccessWithName(kCallback, 0, 2, 1);
        return;
    }
    std::shared_ptr<WWidget> record = getStartWgtByAppId(*appId);
    EBrowserWidgetContainer* widgets = widgetContainer();
    if (!record || !widgets) {
        jsSuccessWithName(kCallback, 0, 2, 2);
        return;
    }
    widgets->startWidget(*appId, std::move(record), callingContainer(),
                         windowTransitionFromId(intValue(*animiId)), *forRet, *openerInfo);
    jsSuccessWithName(kCallback, 0, 2, 0);
}

// The main widget cannot be finished: its page asks to leave the application. Any other
// widget is finished by the widget container (its result goes to the opener's function).
void EUExWidget::finishWidgetWithRet(const std::string& ret) {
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
    widgets->finishWidget(*container, ret);
}

// Any widget may remove itself; only the main and the space widget may remove others.
void EUExWidget::removeWidgetWithAppId(const std::string& appId) {
    GUNSLog("[EUExWidget removeWidget]");
    constexpr const char* kCallback = "uexWidget.cbRemoveWidget";
    WWidgetMgr* manager = widgetManager();
    const std::shared_ptr<WWidget>& current = meBrwView->mwWgt;
    if (!manager || !current) {
        jsSuccessWithName(kCallback, 0, 2, 1);
        return;
    }
    if (current->appId && *current->appId == appId) {
        (void)manager->removeWgtByAppId(appId);
        jsSuccessWithName(kCallback, 0, 2, 0);
        return;
    }
    if (current->wgtType != F_WWIDGET_MAINWIDGET && current->wgtType != F_WWIDGET_SPACEWIDGET) {
        jsSuccessWithName(kCallback, 0, 2, 1);
        return;
    }
    jsSuccessWithName(kCallback, 0, 2, manager->removeWgtByAppId(appId) == 0 ? 0 : 1);
}

// Only the main widget passes details to its space widget. The space widget's container is
// made here when it does not run yet; the tool bar's button loads and shows it. An empty
// transition or function keeps the one before.
void EUExWidget::setMySpaceInfoWithAnimiId(const std::string& animiId, const std::string& forRet,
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
        animiId.empty()
            ? std::nullopt
            : std::optional<WindowTransition>(windowTransitionFromId(intValue(animiId))),
        forRet.empty() ? std::nullopt : std::optional<std::string>(forRet), openerInfo);
}

void EUExWidget::getOpenerInfo() {
    EBrowserWindowContainer* container = callingContainer();
    if (container && container->openerInfo()) {
        jsSuccessWithName("uexWidget.cbGetOpenerInfo", 0, 0, container->openerInfo());
    }
}

// 1. Without an application address, a web address leaves for the browser; nothing at all
//    is an error.
// 2. Otherwise the address goes to the application registered for it, when there is one.
void EUExWidget::loadApp(const std::optional<std::string>& appUrl,
                         const std::optional<std::string>& webUrl) {
    GUNSLog("[EUExWidget loadApp],%@", appUrl.value_or("(null)"));
    MainLoop* loop = platform().mainLoop;
    if (!appUrl || appUrl->empty()) {
        if (webUrl && webUrl->starts_with("http://")) {
            if (loop) {
                (void)loop->openUrl(*webUrl);
            }
        } else {
            jsFailedWithOpId(0, 1220501, "参数错误");
        }
        return;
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

// The request blocks, so it runs on a worker thread of its own with a copy of the record
// and a short-lived manager made here; only the answer comes back to the main thread. The
// registry never cleans this plug-in, so an answer that arrives after the page changed
// reaches the view's new page; one that arrives after the view has gone is dropped.
void EUExWidget::checkUpdate() {
    const std::shared_ptr<WWidget>& widget = meBrwView->mwWgt;
    if (!widget || !widget->ver || !widget->appId) {
        jsSuccessWithName("uexWidget.cbCheckUpdate", 0, 1,
                          std::optional<std::string>(nlohmann::json{{"result", 3}}.dump()));
        return;
    }
    MainLoop* loop = platform().mainLoop;
    if (!loop) {
        consoleLog("no main loop is installed; the update check cannot answer later");
        updateCallBack(updateResultJson(std::nullopt));
        return;
    }
    auto helper = std::make_unique<WWidgetMgr>();
    auto work = [loop, helper = std::move(helper), record = WWidget(*widget),
                 alive = mLifetime.weak(), this]() mutable {
        std::optional<UpdateDict> reply = helper->wgtUpdate(&record);
        helper.reset();
        std::string json = updateResultJson(reply);
        loop->postToMainThread([alive, this, json] {
            if (alive) {
                updateCallBack(json);
            }
        });
    };
    try {
        std::thread(std::move(work)).detach();
    } catch (const std::system_error& error) {
        NSLog("the update check cannot start a worker: %@", error.what());
        updateCallBack(updateResultJson(std::nullopt));
    }
}

void EUExWidget::updateCallBack(const std::string& json) {
    NSLog("jsonstr=%@", json);
    jsSuccessWithName("uexWidget.cbCheckUpdate", 0, 1, std::optional<std::string>(json));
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
    // The defaults themselves are not written out: they also hold the device token.
    GUNSLog("pushstr = %@ userdefault = %@", text.value_or("(null)"),
            platform().defaults ? platform().defaults->path() : std::string("(null)"));
    jsSuccessWithName("uexWidget.cbGetPushInfo", 0, 0, text);
}

}  // namespace tessera
