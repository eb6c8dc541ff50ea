#pragma once

#include <optional>
#include <string>

#include "util/AppEnvironment.h"
#include "widget/WWidget.h"

namespace tessera {

// Where an application's widgets live. The bundle's resources folder holds the main
// widget ("widget") and the space widget's archive; the documents folder holds the data
// folders ("apps/<main appId>", with the space widget in its "myspace"), the installed
// widgets ("widgets/<appId>") and the local widget list ("tessera/widgetapp/<name>").
//
// A small value made from the application's environment: the widget manager keeps one
// and path resolution is handed one. AppIds become part of a path only when they name
// exactly one folder, so no record can lead outside the widget store.
class WidgetFolders {
  public:
    explicit WidgetFolders(const AppEnvironment& environment);

    const std::string& resourcesPath() const { return resourcesPath_; }
    const std::string& documentsPath() const { return documentsPath_; }
    const std::string& homePath() const { return homePath_; }

    // The widget's data folder ("wgt://"), created when missing: apps/<appId> in the
    // documents folder for the main widget, the widget's own folder for the others. No
    // value for a record that cannot name one (no usable appId, or no widget folder).
    std::optional<std::string> dataFolder(const WWidget& widget) const;
    // The widget's resource folder ("res://"): the bundle's widget/wgtRes for the main
    // widget, wgtRes in the data folder for the others.
    std::optional<std::string> resourceFolder(const WWidget& widget) const;

    // The main widget's data folder, not created; no value without a usable appId.
    std::optional<std::string> mainDataFolder(const WWidget& mainWidget) const;
    // The space widget's folder relative to the documents folder, apps/<main appId>/myspace;
    // no value without a usable appId.
    std::optional<std::string> spaceWidgetPath(const WWidget& mainWidget) const;
    // The folder of the installed widget with that appId, relative to the documents
    // folder (widgets/<appId>); no value for an appId that does not name one folder.
    std::optional<std::string> installedWidgetPath(const std::string& appId) const;
    // The folder that holds the installed widgets ("wgts://").
    std::string installedWidgetsFolder() const;
    // The folder of the local widget list.
    std::string localListFolder() const;
    // The bundle's archive of the space widget.
    std::string spaceArchive() const;
    // The configuration file of the main widget, in the bundle.
    std::string mainConfigPath() const;

    // The folders a launch prepares, each made only when missing: video, audio, photo and
    // myspace in the main widget's data folder (with a main widget), and the installed
    // widgets folder; the local list's slots 1 to 20.
    void createReqFolder(const WWidget* mainWidget) const;
    void createTmpFolder() const;

    // Completes a record's relative paths: the bundle resources folder is the base of the
    // main widget, the documents folder that of the others.
    void completePaths(WWidget& widget) const;

    // An absolute path in the documents folder.
    std::string inDocuments(const std::string& relative) const;

  private:
    std::string resourcesPath_;
    std::string documentsPath_;
    std::string homePath_;
};

// Makes a folder with its parents when it is missing. Failures are ignored: the
// operations that use the folder fail on their own.
void createFolder(const std::string& path);

}  // namespace tessera
