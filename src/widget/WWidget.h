#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessera {

// Kinds of widget (WWidget::wgtType).
enum WidgetKind : int {
    F_WWIDGET_SPACEWIDGET = 0,   // shipped space widget, under apps/<main appId>/myspace
    F_WWIDGET_MAINWIDGET = 1,    // the application's own widget, in the bundle
    F_WWIDGET_INSTALLED = 2,     // installed widget, under widgets/<appId>
    F_WWIDGET_LOCALLIST = 3,     // widget of the local list, under tessera/widgetapp/<name>
    F_WWIDGET_PLUGINWIDGET = 4,  // plug-in widget of another widget; never stored
};

// The record of one widget. Records are shared (std::shared_ptr) between the widget
// manager, window containers and views. Paths are relative (the stored form) until they
// are completed.
class WWidget {
  public:
    int32_t wId = 0;
    std::optional<std::string> tesseraId;
    std::optional<std::string> widgetId;
    std::optional<std::string> appId;
    std::optional<std::string> ver;
    std::optional<std::string> channelCode;
    std::optional<std::string> imei;
    std::optional<std::string> md5Code;
    std::optional<std::string> widgetName;
    std::optional<std::string> iconPath;
    std::optional<std::string> widgetPath;
    std::optional<std::string> indexUrl;
    int obfuscation = 0;
    int wgtType = 0;
    std::optional<std::string> logServerIp;
    std::optional<std::string> updateUrl;
    int showMySpace = 0;
    std::optional<std::string> description;
    std::optional<std::string> email;
    std::optional<std::string> author;
    std::optional<std::string> license;
    int orientation = 0;
};

// True for texts that begin with a web scheme this system leaves to the web engine.
bool isWebAddress(const std::optional<std::string>& text);

// Completes the record's relative paths in place: the widget folder, the start page and
// the icon become absolute (file URLs for the page and icon), with the bundle resources
// folder as base for the main widget and the documents folder for the space widget,
// installed widgets and list widgets. Plug-in widgets, whose paths are absolute from the
// start, only get the file scheme; records of other kinds are left unchanged.
void completeWidgetPaths(WWidget& widget, const std::string& resourcesPath,
                         const std::string& documentsPath);

// True when the text can name exactly one folder inside another: not empty, not "." or
// "..", and without "/" or NUL. appIds from pages and widget files pass this test
// before they become part of a path.
bool isSafePathComponent(std::string_view text);

}  // namespace tessera
