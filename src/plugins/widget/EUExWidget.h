#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexWidget: a page starts other widgets and finishes its own, hands a result
// back to the page that started it, removes installed widgets, passes information to the space
// widget, hands addresses to other applications, asks whether its widget has an update and
// reads the last push message. It is the one plug-in whose state survives the page loads of its
// view.
class EUExWidget : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kStartWidget = 0,
        kFinishWidget = 1,
        kRemoveWidget = 2,
        kSetMySpaceInfo = 3,
        kGetOpenerInfo = 4,
        kLoadApp = 5,
        kCheckUpdate = 6,
        kGetPushInfo = 7,
    };

    explicit EUExWidget(EBrowserView& view);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
