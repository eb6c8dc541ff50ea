#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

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

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
