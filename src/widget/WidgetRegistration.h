#pragma once

#include <optional>
#include <string>

namespace tessera {

class WWidget;
class WWidgetMgr;

// The platform server side of the widget manager: installation registration, widget
// registration and start reports. The HTTP client that talks to the platform server
// implements this and is installed on the application's manager; until one is
// installed the manager's registration operations do nothing but say so on the console.
class WidgetRegistration {
  public:
    virtual ~WidgetRegistration() = default;
    virtual void tesseraRegist(WWidgetMgr& manager) = 0;
    virtual void wgtRegist(WWidgetMgr& manager, WWidget& widget) = 0;
    virtual void wgtReport(WWidgetMgr& manager, const std::string& widgetId) = 0;
};

}  // namespace tessera
