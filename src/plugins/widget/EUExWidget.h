#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bridge/EUExBase.h"
#include "platform/Dialogs.h"
#include "plugins/window/WindowCodes.h"
#include "widget/UpdateCheck.h"

namespace tessera {

class EBrowserView;
class EBrowserWidgetContainer;
class EBrowserWindowContainer;
class WWidget;
class WWidgetMgr;

// The script object uexWidget: a page starts other widgets and finishes its own, hands a result
// back to the page that started it, removes installed widgets, passes information to the space
// widget, hands addresses to other applications, asks whether its widget has an update and
// reads the last push message. It is the one plug-in whose state survives the page loads of its
// view.
class EUExWidget : public EUExBase {
  public:
    explicit EUExWidget(EBrowserView& view);
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::MainLoop, Service::Defaults,
                                             Service::AppControl, Service::Dialogs};
    ~EUExWidget() override;

    // The answer of an update check for a reply dictionary (none when the request failed):
    // {"result":0,...} an update exists (with "name", "url", "size" and "version" as far as
    // the reply names them), 1 no update, 2 no answer or an error status.
    static std::string updateResultJson(const std::optional<UpdateDict>& reply);

  private:
    void startWidgetWithAppId(const Filled<std::string>& appId,
                              const std::optional<WindowTransition>& transition,
                              const std::optional<std::string>& forRet,
                              const std::optional<std::string>& openerInfo);
    // Without a result (missing or empty) the opener hears nothing.
    void finishWidgetWithRet(const std::optional<std::string>& ret);
    void removeWidgetWithAppId(const std::string& appId);
    // An empty transition or function keeps the one before.
    void setMySpaceInfoWithAnimiId(const OrBlank<WindowTransition>& transition,
                                   const std::string& forRet, const std::string& openerInfo);
    void getOpenerInfo();
    // The filter information (the second argument) has no use.
    void loadApp(const Filled<std::string>& appUrl, const std::optional<std::string>& filter,
                 const std::optional<std::string>& webUrl);
    void checkUpdate();
    void updateCallBack(const std::string& json);
    void getPushInfo();

    // The record of the widget the current widget may start under the appId: its own plug-in
    // widget, or (for the space widget only) the installed widget.
    std::shared_ptr<WWidget> getStartWgtByAppId(const std::string& appId) const;

    WWidgetMgr* widgetManager() const;
    EBrowserWidgetContainer* widgetContainer() const;
    // The window container that holds the calling view's window, or null.
    EBrowserWindowContainer* callingContainer() const;

    // The calling page's view: its widget, its window's container and its controller.
    EBrowserView& view_;
    // The leave-application alert of the main widget; open as long as it is held.
    std::unique_ptr<DialogHandle> mLeaveAlert;
    // The update checks on their way; they go with the plug-in.
    UpdateChecks mUpdateChecks;
};

}  // namespace tessera
