/*
 * Builds the paths of an application's widgets from three base folders copied out of the
 * environment at construction, and makes the folders that must exist. Most builders are plain
 * string work, but dataFolder creates what it names, and resourceFolder does so too for widgets
 * other than the main one. An appId goes into a path only after isSafePathComponent accepts it;
 * otherwise the builder returns no value.
 */
#include "widget/WidgetFolders.h"

#include <glib.h>

#include "util/Format.h"
#include "util/Log.h"

namespace tessera {

void createFolder(const std::string& path) {
    if (!g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        g_mkdir_with_parents(path.c_str(), 0755);
    }
}

WidgetFolders::WidgetFolders(const AppEnvironment& environment)
    : resourcesPath_(environment.bundlePath()),
      documentsPath_(environment.documentsPath()),
      homePath_(environment.homePath()) {}

std::string WidgetFolders::inDocuments(const std::string& relative) const {
    return format("%@/%@", documentsPath_, relative);
}

std::optional<std::string> WidgetFolders::mainDataFolder(const WWidget& mainWidget) const {
    if (!mainWidget.appId || !isSafePathComponent(*mainWidget.appId)) {
        return std::nullopt;
    }
    return format("%@/apps/%@", documentsPath_, *mainWidget.appId);
}

std::optional<std::string> WidgetFolders::dataFolder(const WWidget& widget) const {
    std::optional<std::string> folder;
    if (widget.wgtType == F_WWIDGET_MAINWIDGET) {
        folder = mainDataFolder(widget);
        if (!folder) {
            consoleLog("the main widget has no usable appId, so it has no data folder");
            return std::nullopt;
        }
    } else {
        // The record's own path is used as it stands, so it must already be completed (by
        // completePaths or WidgetSQL::selectWgt); a relative one would be created under the
        // process's working directory.
        folder = widget.widgetPath;
    }
    if (folder) {
        createFolder(*folder);
    }
    return folder;
}

std::optional<std::string> WidgetFolders::resourceFolder(const WWidget& widget) const {
    if (widget.wgtType == F_WWIDGET_MAINWIDGET) {
        return format("%@/%@", resourcesPath_, "widget/wgtRes");
    }
    // dataFolder creates the data folder as a side effect; wgtRes inside it is only named, not
    // created.
    std::optional<std::string> folder = dataFolder(widget);
    if (!folder) {
        return std::nullopt;
    }
    return format("%@/%@", *folder, "wgtRes");
}

std::optional<std::string> WidgetFolders::spaceWidgetPath(const WWidget& mainWidget) const {
    if (!mainWidget.appId || !isSafePathComponent(*mainWidget.appId)) {
        return std::nullopt;
    }
    // Stays relative, the form in which records are stored: appId "a1" gives "apps/a1/myspace".
    return format("apps/%@/%@", *mainWidget.appId, "myspace");
}

std::optional<std::string> WidgetFolders::installedWidgetPath(const std::string& appId) const {
    if (!isSafePathComponent(appId)) {
        return std::nullopt;
    }
    return format("%@/%@", "widgets", appId);
}

std::string WidgetFolders::installedWidgetsFolder() const {
    return documentsPath_ + "/widgets";
}

std::string WidgetFolders::localListFolder() const {
    return documentsPath_ + "/tessera/widgetapp";
}

std::string WidgetFolders::spaceArchive() const {
    return resourcesPath_ + "/space/space.zip";
}

std::string WidgetFolders::mainConfigPath() const {
    return format("%@/%@", resourcesPath_, "widget/config.xml");
}

void WidgetFolders::createReqFolder(const WWidget* mainWidget) const {
    // Without a main widget, or when it has no data folder, the four subfolders are skipped but
    // the installed widgets folder is still made.
    if (auto folder = mainWidget ? dataFolder(*mainWidget) : std::nullopt) {
        for (const char* name : {"video", "audio", "photo", "myspace"}) {
            createFolder(format("%@/%@", *folder, name));
        }
    }
    createFolder(installedWidgetsFolder());
}

void WidgetFolders::createTmpFolder() const {
    std::string list = localListFolder();
    // The slots are named "1" to "20"; WidgetStore::loadAllWidget passes over a slot until it
    // holds a config.xml.
    for (int i = 1; i <= 20; ++i) {
        createFolder(format("%@/%d", list, i));
    }
}

void WidgetFolders::completePaths(WWidget& widget) const {
    completeWidgetPaths(widget, resourcesPath_, documentsPath_);
}

}  // namespace tessera
