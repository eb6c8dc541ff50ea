#include "plugins/data/EUExLog.h"

namespace tessera {

EUExLog::EUExLog(EBrowserView& view) : EUExBase(view) {
    mType = 24;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"sendLog", kSendLog, 1},
    });
}

void EUExLog::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kSendLog:
            break;
    }
}

}  // namespace tessera
