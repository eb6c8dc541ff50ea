// Path resolution for plug-ins: the part of EUExBase that needs the widget layer.

#include "bridge/EUExBase.h"

#include "util/AppEnvironment.h"
#include "util/Log.h"
#include "widget/PathResolution.h"
#include "widget/WidgetFolders.h"

namespace tessera {

std::optional<std::string> EUExBase::absPath(const std::string& path) const {
    // The current widget is the one whose page the view shows (its window container's
    // widget); the folders are those of the application's environment.
    std::shared_ptr<WWidget> widget = page().pageWidget();
    return resolvePagePath(path, page().curUrl(), widget.get(),
                           WidgetFolders(AppEnvironment::current()));
}

std::optional<std::string> EUExBase::absFilePath(const std::string& path) const {
    std::optional<std::string> resolved = absPath(path);
    // A relative text would otherwise be taken relative to the process's working folder.
    if (!resolved || !resolved->starts_with("/")) {
        return std::nullopt;
    }
    return resolved;
}

std::optional<std::string> EUExBase::confinedFilePath(const std::string& path, FileAccess access,
                                                      std::string_view method) const {
    std::optional<std::string> resolved = absFilePath(path);
    if (!resolved) {
        return std::nullopt;
    }
    return confineResolvedPath(*resolved, access, method);
}

std::optional<std::string> EUExBase::confineResolvedPath(const std::string& resolvedPath,
                                                         FileAccess access,
                                                         std::string_view method) const {
    Result<std::string> confined = FileConfinement::current().confine(resolvedPath, access);
    if (!confined) {
        consoleLog(format("%@: %@", method, confined.error()));
        return std::nullopt;
    }
    return std::move(confined).value();
}

}  // namespace tessera
