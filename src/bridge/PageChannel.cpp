/*
 * Turns the two queue requests into script statements, sent through the view's own evaluateScript.
 */
#include "bridge/PageChannel.h"

#include "bridge/BridgeStatements.h"

namespace tessera {

void PageChannel::drainQueue() {
    evaluateScript(kQueueDrain);
}

void PageChannel::runQueueHead(const std::string& url) {
    evaluateScript(queueRunHeadStatement(url));
}

}  // namespace tessera
