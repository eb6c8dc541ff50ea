#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bridge/EUExBase.h"
#include "platform/Dialogs.h"

namespace tessera {

class EBrowserView;
class WWidget;
class WWidgetMgr;

// The script object uexTessera: answers a page's questions about the platform and its widgets
// (the installation id, the platform version and kind, the current, main and listed widgets),
// lets the main widget clear the web cache and lets any page leave the application. Its name is
// also the one under which every plug-in reports errors to a page (uexTessera.cbError).
class EUExTessera : public EUExBase {
  public:
    explicit EUExTessera(EBrowserView& view);
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::AppControl, Service::Dialogs};
    ~EUExTessera() override;

    // The widget JSON pages receive: "appId", "widgetId", "name", "icon" and "version", each
    // only when the record has it.
    static std::string widgetJson(const WWidget& widget);

  private:
    void getId();
    void getVersion();
    void getPlatform();
    void exit();
    void cleanCache();
    void getWidgetNumber();
    void getWidgetInfoWithIndex(const std::optional<int>& index);
    void getCurrentWidgetInfo();
    void getMainWidgetId();

    // The widget manager of the view's controller, or null.
    WWidgetMgr* widgetManager() const;

    // The calling page's view: its widget and its controller's widget manager.
    EBrowserView& view_;
    // The leave-application alert; open as long as it is held.
    std::unique_ptr<DialogHandle> mLeaveAlert;
};

}  // namespace tessera
