#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bridge/Command.h"
#include "bridge/EUExBase.h"

namespace tessera {

class DialogHandle;
class PageChannel;

// How the registry treats a plug-in's type code: most codes dispatch to the plug-in, 27
// does nothing, and 3, 17 and 28 or more stand for functions not implemented yet, which
// the user is told about in an alert.
enum class TypeDispatch { ToPlugin, Nothing, NotImplemented };

constexpr TypeDispatch dispatchForType(int type) {
    if (type == 27) {
        return TypeDispatch::Nothing;
    }
    if (type == 3 || type == 17 || type >= 28 || type < 0) {
        return TypeDispatch::NotImplemented;
    }
    return TypeDispatch::ToPlugin;
}

// The plug-in registry of one browser view: one instance of each plug-in object pages can
// call, entered under its script name. The plug-ins come from the installed PluginFactory.
class EUExManager {
  public:
    // initWithBrwView: creates the plug-ins in the factory's order, each for the view.
    explicit EUExManager(PageChannel& view);
    ~EUExManager();
    EUExManager(const EUExManager&) = delete;
    EUExManager& operator=(const EUExManager&) = delete;

    // Dispatches a command by its object name and the plug-in's type code.
    void doAction(const Command& command);

    // Called each time a new page starts loading in the view.
    void notifyDocChange();
    // Cleans the plug-ins in the factory's clean order (uexWidget, whose state outlives
    // pages, is not in it).
    void clean();

    // The plug-in registered under a script name, or nullptr.
    EUExBase* plugin(std::string_view name) const;

    // Puts another object under a registered script name (tests use it to observe or
    // to change what a name dispatches to) and returns the one it replaces. The name
    // keeps its place in the cleaning order. Unknown names are added.
    std::unique_ptr<EUExBase> replacePlugin(const std::string& name,
                                            std::unique_ptr<EUExBase> replacement);

    PageChannel* eBrwView = nullptr;
    std::unordered_map<std::string, std::unique_ptr<EUExBase>> uexObjDict;

  private:
    void showNotImplementedAlert();

    // The factory's orders, kept: the registry may outlive the factory's installation.
    std::vector<std::string> creationOrder_;
    std::vector<std::string> cleanOrder_;

    // Alerts of functions that are not implemented stay shown until answered: a handle
    // is dropped only once its dialog has been answered (or with the registry).
    struct ShownAlert {
        std::unique_ptr<DialogHandle> handle;
        std::shared_ptr<bool> answered;
    };
    std::vector<ShownAlert> mAlerts;
};

}  // namespace tessera
