#include "widget/WWidgetMgr.h"

#include <glib.h>

#include "util/Log.h"
#include "widget/FileTree.h"
#include "widget/SpaceWidget.h"

namespace tessera {

namespace {

// The appId a page uses to name the space widget when removing it.
constexpr const char* kSpaceWidgetRemovalId = "9999999";

}  // namespace

WWidgetMgr::WWidgetMgr(const AppEnvironment& environment)
    : store_(WidgetFolders(environment)),
      tesseraVersion_(environment.infoList().tesseraVersion()),
      settings_(environment.settings()) {}

WWidgetMgr::~WWidgetMgr() = default;

// --- Launch -------------------------------------------------------------------------

void WWidgetMgr::loadMainWidget() {
    // This has to come first: createReqFolder is given the main record, or null if there is none,
    // and the test for the space widget reads showMySpace from it.
    initMainWidget();
    createReqFolder();
    if (wMainWgt && wMainWgt->showMySpace == 1) {
        initSpaceWidget();
    }
    createTmpFolder();
}

void WWidgetMgr::initMainWidget() {
    // The config path is a full path, whereas widgetPath is the relative form that is completed
    // later against the resources folder.
    RecordSource source;
    source.configPath = folders().mainConfigPath();
    source.widgetPath = "widget";
    source.wgtType = F_WWIDGET_MAINWIDGET;
    source.creation = TableCreation::CreateIfMissing;
    // wMainWgt is replaced only by a record that could be read; otherwise an earlier one stays.
    if (std::shared_ptr<WWidget> widget = store_.currentRecord(source)) {
        wMainWgt = std::move(widget);
    } else {
        consoleLog("the main widget has no readable config.xml: " + source.configPath);
    }
}

void WWidgetMgr::initSpaceWidget() {
    // The space widget lives in the main widget's data folder, so it cannot be installed without a
    // main record.
    if (!wMainWgt) {
        return;
    }
    if (std::shared_ptr<WWidget> widget = installSpaceWidget(store_, *wMainWgt)) {
        wSpaceWgt = std::move(widget);
    }
}

// --- Folders and facts --------------------------------------------------------------

std::optional<std::string> WWidgetMgr::curWidgetPath(const WWidget& widget) const {
    return folders().dataFolder(widget);
}

void WWidgetMgr::createReqFolder() {
    folders().createReqFolder(wMainWgt.get());
}

void WWidgetMgr::createTmpFolder() {
    folders().createTmpFolder();
}

// The id is asked from the store on each call and not cached here, so one stored by a registration
// reply is seen by the next caller.
std::optional<std::string> WWidgetMgr::tesseraID() const {
    return store_.tesseraID();
}

bool WWidgetMgr::isHaveTesseraId() const {
    return tesseraID().has_value();
}

std::optional<ConfigDict> WWidgetMgr::wgtParameters(const std::string& path) const {
    return WidgetStore::wgtParameters(path);
}

std::shared_ptr<WWidget> WWidgetMgr::dictToWgt(const ConfigDict& dictionary) const {
    return WidgetStore::dictToWgt(dictionary);
}

// --- Look-ups -----------------------------------------------------------------------

std::shared_ptr<WWidget> WWidgetMgr::wgtDataByAppId(const std::string& appId) {
    std::optional<std::string> widgetPath = folders().installedWidgetPath(appId);
    if (!widgetPath) {
        consoleLog("not a widget appId: " + appId);
        return nullptr;
    }
    RecordSource source;
    source.configPath = folders().inDocuments(format("%@/%@", *widgetPath, "config.xml"));
    DevNSLog("configPath=%@", source.configPath);
    source.widgetPath = *widgetPath;
    source.wgtType = F_WWIDGET_INSTALLED;
    source.appId = appId;
    source.withoutConfig = RecordSource::WithoutConfig::StoredRecord;
    return store_.currentRecord(source);
}

std::shared_ptr<WWidget> WWidgetMgr::wgtPluginDataByAppId(const std::string& appId,
                                                          const WWidget& curWgt) {
    if (!isSafePathComponent(appId) || !curWgt.widgetPath) {
        return nullptr;
    }
    std::string pluginFolder = format("%@/plugin", *curWgt.widgetPath);
    std::string configPath = format("%@/%@/%@", pluginFolder, appId, "config.xml");
    DevNSLog("configPath=%@", configPath);
    std::optional<ConfigDict> dictionary = wgtParameters(configPath);
    if (!dictionary) {
        return nullptr;
    }
    auto widget = store_.buildRecord(std::move(*dictionary), pluginFolder + "/" + appId,
                                     F_WWIDGET_PLUGINWIDGET);
    // The start page and icon are absolute paths in the plug-in folder; they become file
    // URLs. The data folder is the host's, so a plug-in widget reads and writes there.
    folders().completePaths(*widget);
    widget->widgetPath = curWgt.wgtType == F_WWIDGET_MAINWIDGET ? folders().mainDataFolder(curWgt)
                                                                : curWgt.widgetPath;
    DevNSLog("tmpWgtObj.iconPath=%@,tmpWgtObj.indexurl=%@", widget->iconPath.value_or("(null)"),
             widget->indexUrl.value_or("(null)"));
    return widget;
}

// The index is a position in the list made by the last widgetNumber call. With three records 0 to
// 2 are valid, while -1 and 3 give null.
std::shared_ptr<WWidget> WWidgetMgr::wgtDataByID(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= wgtArr.size()) {
        return nullptr;
    }
    return wgtArr[static_cast<size_t>(index)];
}

void WWidgetMgr::loadAllWidget() {
    store_.loadAllWidget();
}

// Loads the widgets into the store before reading the list rows, then replaces wgtArr, so
// positions obtained before this call may name other widgets afterwards. If the rows cannot be
// read, the list becomes empty and the result is 0.
int WWidgetMgr::widgetNumber() {
    loadAllWidget();
    std::optional<WidgetList> rows = store_.rowsOfKind(F_WWIDGET_LOCALLIST);
    wgtArr = rows ? std::move(*rows) : WidgetList{};
    return static_cast<int>(wgtArr.size());
}

// --- Changes ------------------------------------------------------------------------

int WWidgetMgr::removeWgtByAppId(const std::string& appId) {
    // The appId may come from a page; it must name one folder inside widgets/ and never
    // a path that leads elsewhere.
    if (!isSafePathComponent(appId)) {
        consoleLog("not a widget appId, nothing removed: " + appId);
        return 1;
    }
    // Releases the manager's own reference only; a view that shares the record keeps it alive.
    if (wSpaceWgt && wSpaceWgt->appId == appId) {
        wSpaceWgt.reset();
    }
    // The rows are deleted before the folder is looked at, so they are gone even when the result
    // is 1 because the folder is missing or could not be removed.
    store_.deleteRowsOfAppId(appId);
    // The reserved id stands for the space widget, whose folder is derived from the main widget's
    // record; without that record there is no folder to remove. Other ids name a folder of an
    // installed widget.
    std::optional<std::string> folder =
        appId == kSpaceWidgetRemovalId
            ? (wMainWgt ? folders().spaceWidgetPath(*wMainWgt) : std::nullopt)
            : folders().installedWidgetPath(appId);
    if (!folder) {
        return 1;
    }
    std::string path = folders().inDocuments(*folder);
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        return 1;
    }
    // 0 means that the folder existed and was removed; 1 covers the other outcomes.
    return removeTree(path) ? 0 : 1;
}

// --- Platform server ----------------------------------------------------------------

void WWidgetMgr::setRegistration(std::unique_ptr<WidgetRegistration> registration) {
    // The manager takes ownership and the previous object is destroyed. Passing null makes the
    // calls below log a message and return.
    registration_ = std::move(registration);
}

void WWidgetMgr::tesseraRegist() {
    if (!registration_) {
        consoleLog("no platform server client is installed; installation registration skipped");
        return;
    }
    registration_->tesseraRegist(*this);
}

// The record is passed on by reference and not copied here, so the registration object works on
// the caller's own record.
void WWidgetMgr::wgtRegist(WWidget& widget) {
    if (!registration_) {
        consoleLog("no platform server client is installed; widget registration skipped");
        return;
    }
    registration_->wgtRegist(*this, widget);
}

void WWidgetMgr::wgtReport(const std::optional<std::string>& widgetId) {
    // A widget without an id has not been registered, so there is nothing to report and no message
    // is logged.
    if (!widgetId) {
        return;
    }
    if (!registration_) {
        consoleLog("no platform server client is installed; start report skipped");
        return;
    }
    registration_->wgtReport(*this, *widgetId);
}

std::optional<std::string> WWidgetMgr::md5Str(const std::string& imei, const std::string& tesseraId,
                                              const std::string& appId, const std::string& ver,
                                              const std::string& channelCode) const {
    // The digest uses the settings taken from the environment when the manager was constructed.
    return registrationDigest(settings_, imei, tesseraId, appId, ver, channelCode);
}

}  // namespace tessera
