#include "plugins/widget/EUExTessera.h"

namespace tessera {

EUExTessera::EUExTessera(EBrowserView& view) : EUExBase(view) {
    mType = 16;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"getId", kGetId, 0},
        {"getVersion", kGetVersion, 0},
        {"getPlatform", kGetPlatform, 0},
        {"exit", kExit, 0},
        {"cleanCache", kCleanCache, 0},
        {"getWidgetNumber", kGetWidgetNumber, 0},
        {"getWidgetInfo", kGetWidgetInfo, 1},
        {"getCurrentWidgetInfo", kGetCurrentWidgetInfo, 0},
        {"getMainWidgetId", kGetMainWidgetId, 0},
    });
}

void EUExTessera::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kGetId:
            break;
        case kGetVersion:
            break;
        case kGetPlatform:
            break;
        case kExit:
            break;
        case kCleanCache:
            break;
        case kGetWidgetNumber:
            break;
        case kGetWidgetInfo:
            break;
        case kGetCurrentWidgetInfo:
            break;
        case kGetMainWidgetId:
            break;
    }
}

}  // namespace tessera
