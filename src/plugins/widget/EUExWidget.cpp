#include "plugins/widget/EUExWidget.h"

namespace tessera {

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

void EUExWidget::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kStartWidget:
            break;
        case kFinishWidget:
            break;
        case kRemoveWidget:
            break;
        case kSetMySpaceInfo:
            break;
        case kGetOpenerInfo:
            break;
        case kLoadApp:
            break;
        case kCheckUpdate:
            break;
        case kGetPushInfo:
            break;
    }
}

}  // namespace tessera
