#include "bridge/PageChannel.h"

#include "bridge/BridgeStatements.h"
#include "util/NumberText.h"

namespace tessera {

int PageChannel::queueLength() {
    return intValue(stringByEvaluatingJavaScriptFromString(kQueueLength));
}

std::string PageChannel::takeQueueHead() {
    return stringByEvaluatingJavaScriptFromString(kQueueTakeHead);
}

void PageChannel::dropQueueHead() {
    evaluateScript(kQueueDropHead);
}

}  // namespace tessera
