#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bridge/EUExBase.h"

namespace tessera {

class DialogHandle;
class EBrowserController;
class EBrowserView;

// The plug-in registry of one browser view: one instance of each of the 25 plug-in
// objects pages can call, entered under its script name.
class EUExManager {
  public:
    // initWithBrwView:BrwCtrler: creates the plug-ins in the registry's order.
    EUExManager(EBrowserView& view, EBrowserController* brwCtrler);
    ~EUExManager();
    EUExManager(const EUExManager&) = delete;
    EUExManager& operator=(const EUExManager&) = delete;

    // Dispatches a command by its object name and the plug-in's type code.
    void doAction(const Command& command);

    // Called each time a new page starts loading in the view.
    void notifyDocChange();
    // Cleans every plug-in but uexWidget, whose state outlives pages.
    void clean();

    // The plug-in registered under a script name, or nullptr.
    EUExBase* plugin(std::string_view name) const;

    // Puts another object under a registered script name (tests use it to observe or
    // to change what a name dispatches to) and returns the one it replaces. The name
    // keeps its place in the cleaning order. Unknown names are added.
    std::unique_ptr<EUExBase> replacePlugin(const std::string& name,
                                            std::unique_ptr<EUExBase> replacement);

    // The script names in the order the plug-ins were created.
    static const std::vector<std::string_view>& pluginNames();
    // The script names in the order clean visits them.
    static const std::vector<std::string_view>& cleanOrder();

    EBrowserController* eBrwCtrler = nullptr;
    EBrowserView* eBrwView = nullptr;
    std::unordered_map<std::string, std::unique_ptr<EUExBase>> uexObjDict;

  private:
    void showNotImplementedAlert();

    // Alerts of functions that are not implemented stay shown until answered: a handle
    // is dropped only once its dialog has been answered (or with the registry).
    struct ShownAlert {
        std::unique_ptr<DialogHandle> handle;
        std::shared_ptr<bool> answered;
    };
    std::vector<ShownAlert> mAlerts;
};

}  // namespace tessera
