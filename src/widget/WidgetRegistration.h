#pragma once

#include <optional>
#include <string>

#include "util/Settings.h"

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

// The registration digest: MD5 over the device identifier, the installation id, the
// appId, the version and the channel code, each after its digest text from the
// settings, as 32 upper-case hexadecimal digits. No value when the digest texts are not
// configured.
std::optional<std::string> registrationDigest(const Settings& settings, const std::string& imei,
                                              const std::string& tesseraId,
                                              const std::string& appId, const std::string& ver,
                                              const std::string& channelCode);

}  // namespace tessera
