#pragma once

#include <memory>
#include <string>

#include "bridge/EUExBase.h"
#include "platform/Dialogs.h"

namespace tessera {

class WWidget;
class WWidgetMgr;

// The script object uexTessera: answers a page's questions about the platform and its widgets
// (the installation id, the platform version and kind, the current, main and listed widgets),
// lets the main widget clear the web cache and lets any page leave the application. Its name is
// also the one under which every plug-in reports errors to a page (uexTessera.cbError).
class EUExTessera : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kGetId = 0,
        kGetVersion = 1,
        kGetPlatform = 2,
        kExit = 3,
        kCleanCache = 4,
        kGetWidgetNumber = 5,
        kGetWidgetInfo = 6,
        kGetCurrentWidgetInfo = 7,
        kGetMainWidgetId = 8,
    };

    explicit EUExTessera(EBrowserView& view);
    ~EUExTessera() override;

    // The widget JSON pages receive: "appId", "widgetId", "name", "icon" and "version", each
    // only when the record has it.
    static std::string widgetJson(const WWidget& widget);

  protected:
    void callMethod(int index, const Arguments& args) override;

  private:
    void getId();
    void getVersion();
    void getPlatform();
    void exit();
    void cleanCache();
    void getWidgetNumber();
    void getWidgetInfoWithIndex(const std::string& index);
    void getCurrentWidgetInfo();
    void getMainWidgetId();

    // The widget manager of the view's controller, or null.
    WWidgetMgr* widgetManager() const;

    // The leave-application alert; open as long as it is held.
    std::unique_ptr<DialogHandle> mLeaveAlert;
};

}  // namespace tessera
