// Path resolution for plug-ins: the part of EUExBase that needs the widget layer.

#include "bridge/EUExBase.h"

#include "util/AppEnvironment.h"
#include "widget/PathResolution.h"
#include "widget/WWidgetMgr.h"

namespace tessera {

std::optional<std::string> EUExBase::absPath(const std::string& path) const {
    // The current widget is the one whose page the view shows (its window container's
    // widget). A page without one, and every plug-in before any window exists, works for
    // the main widget, reached through the manager the application created at launch.
    WWidgetMgr* manager = WWidgetMgr::applicationManager();
    std::optional<WWidgetMgr> helper;
    if (manager == nullptr) {
        helper.emplace(AppEnvironment::current());
        manager = &*helper;
    }
    std::shared_ptr<WWidget> widget = page().pageWidget();
    if (!widget) {
        widget = manager->mainWidget();
    }
    return resolvePagePath(path, page().curUrl(), widget.get(), *manager);
}

std::optional<std::string> EUExBase::absFilePath(const std::string& path) const {
    std::optional<std::string> resolved = absPath(path);
    // A relative text would otherwise be taken relative to the process's working folder.
    if (!resolved || !resolved->starts_with("/")) {
        return std::nullopt;
    }
    return resolved;
}

}  // namespace tessera
