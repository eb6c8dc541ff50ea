#pragma once

#include <memory>
#include <string>

namespace tessera {

class EUExManager;
class WWidget;

// What the bridge and its plug-ins need of the view whose page they serve: a browser view
// implements it, so nothing in the bridge knows the browser's classes.
class PageChannel {
  public:
    virtual ~PageChannel() = default;

    // Sends a statement to the page in order, without waiting for it.
    virtual void evaluateScript(const std::string& statement) = 0;
    // Waits for the statement's result as text (empty when not a string or number).
    virtual std::string stringByEvaluatingJavaScriptFromString(const std::string& statement) = 0;
    // The address of the page shown now ("" before the first load).
    virtual std::string curUrl() const = 0;
    // The widget whose page this is; null for a page outside any widget.
    virtual std::shared_ptr<WWidget> pageWidget() const = 0;
    // The plug-in registry of the view; null while the view is being built or taken apart.
    virtual EUExManager* pluginRegistry() const = 0;
    // Whether the page shown now may use the bridge (bridge/PageAccess.h).
    virtual bool pageMayUseBridge() const = 0;

    // The bridge script's command queue (statements in bridge/BridgeStatements.h).
    // Has the page hand its queued commands over on the message road; does not wait.
    void drainQueue();
    // Has the page run the head command when it is this URL (drop it from the queue and
    // hand it over on the message road); does not wait.
    void runQueueHead(const std::string& url);
};

}  // namespace tessera
