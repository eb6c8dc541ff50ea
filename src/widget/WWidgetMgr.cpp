#include "widget/WWidgetMgr.h"

#include <glib.h>
#include <openssl/evp.h>

#include <cstdio>

#include "util/BUtility.h"
#include "util/GLibPtr.h"
#include "util/NumberText.h"
#include "util/Log.h"
#include "widget/FileTree.h"
#include "widget/SpecConfigParser.h"
#include "widget/ZipArchive.h"

namespace tessera {

namespace {

WWidgetMgr* gApplicationManager = nullptr;

// The appId a page uses to name the space widget when removing it.
constexpr const char* kSpaceWidgetRemovalId = "9999999";

bool fileExists(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

void createFolder(const std::string& path) {
    // Failures are ignored here: the operations that use the folder fail on their own.
    if (!g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        g_mkdir_with_parents(path.c_str(), 0755);
    }
}

std::optional<std::string> probeVersion(const std::string& configPath) {
    SpecConfigParser probe;
    return probe.initwithReqData(configPath, std::string("version"), 1);
}

bool sameVersion(const std::optional<WidgetList>& rows, const std::optional<std::string>& probed) {
    return rows && !rows->empty() && rows->front()->ver && probed && *rows->front()->ver == *probed;
}

std::optional<std::string> dictText(const ConfigDict& dictionary, const char* key) {
    auto it = dictionary.find(key);
    if (it == dictionary.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<std::string> nestedText(const ConfigDict& dictionary, const char* key,
                                      const char* inner) {
    auto it = dictionary.find(key);
    if (it == dictionary.end() || !it->is_object()) {
        return std::nullopt;
    }
    return dictText(*it, inner);
}

}  // namespace

WWidgetMgr::WWidgetMgr(const AppEnvironment& environment, Role role)
    : role_(role),
      resourcesPath_(environment.bundlePath()),
      documentsPath_(environment.documentsPath()),
      homePath_(environment.homePath()),
      tesseraVersion_(environment.infoList().tesseraVersion()),
      settings_(environment.settings()) {
    if (role_ == Role::Application) {
        gApplicationManager = this;
    }
}

WWidgetMgr::~WWidgetMgr() {
    if (gApplicationManager == this) {
        gApplicationManager = nullptr;
    }
}

WWidgetMgr* WWidgetMgr::applicationManager() {
    return gApplicationManager;
}

std::unique_ptr<WidgetSQL> WWidgetMgr::openDatabase() const {
    auto sql = std::make_unique<WidgetSQL>(documentsPath_, resourcesPath_);
    (void)sql->Open_database(kWidgetDatabaseName);
    return sql;
}

// --- Records ------------------------------------------------------------------------

std::optional<ConfigDict> WWidgetMgr::wgtParameters(const std::string& path) const {
    if (!fileExists(path)) {
        return std::nullopt;
    }
    return AllConfigParser::initwithReqData(path);
}

std::shared_ptr<WWidget> WWidgetMgr::dictToWgt(const ConfigDict& d) const {
    auto w = std::make_shared<WWidget>();
    w->widgetId = dictText(d, "widgetId");
    w->tesseraId = dictText(d, "tesseraId");
    w->appId = nestedText(d, "widget", "appId");
    w->ver = nestedText(d, "widget", "version");
    w->channelCode = nestedText(d, "widget", "channelCode");
    w->imei = BUtility::getDeviceIdentifyNo();
    w->widgetName = dictText(d, "name");
    w->widgetPath = dictText(d, "widgetPath");

    // A start page or icon that config.xml does not name stays absent: the widget then
    // has nothing to show (or no icon) instead of a path to a file that cannot exist.
    if (auto src = nestedText(d, "content", "src")) {
        if (isWebAddress(src)) {
            w->indexUrl = src;
        } else {
            w->indexUrl = format("%@/%@", w->widgetPath.value_or(""),
                                 *src == "#" ? std::string("index.html") : *src);
        }
    }
    if (auto icon = nestedText(d, "icon", "src")) {
        w->iconPath = format("%@/%@", w->widgetPath.value_or(""), *icon);
    }
    w->obfuscation = dictText(d, "obfuscation") == std::optional<std::string>("true") ? 1 : 0;
    if (auto type = d.find("wgtType"); type != d.end() && type->is_number_integer()) {
        w->wgtType = type->get<int>();
    }
    w->logServerIp = dictText(d, "logServerIp");
    w->updateUrl = dictText(d, "updateUrl");
    w->description = dictText(d, "description");
    w->showMySpace = dictText(d, "showMySpace") == std::optional<std::string>("false") ? 0 : 1;
    w->author = nestedText(d, "author", "name");
    w->email = nestedText(d, "author", "email");
    w->license = nestedText(d, "license", "href");
    auto orientation = dictText(d, "orientation");
    w->orientation = orientation ? intValue(*orientation) : 1;
    return w;
}

void WWidgetMgr::completePaths(WWidget& widget) const {
    completeWidgetPaths(widget, resourcesPath_, documentsPath_);
}

std::shared_ptr<WWidget> WWidgetMgr::buildRecord(ConfigDict dictionary,
                                                 const std::string& widgetPath, int wgtType) {
    if (auto stored = tesseraID()) {
        dictionary["tesseraId"] = *stored;
    }
    dictionary["widgetPath"] = widgetPath;
    dictionary["wgtType"] = wgtType;
    return dictToWgt(dictionary);
}

void WWidgetMgr::writeWgtToDB(WWidget& widget, TableCreation creation) {
    std::optional<WidgetList> rows;
    {
        auto sql = openDatabase();
        if (widget.appId) {
            rows = sql->selectWgtByAppId(*widget.appId);
        }
    }
    if (!widget.tesseraId) {
        widget.tesseraId = tesseraID();
    }
    auto sql = openDatabase();
    if (rows && !rows->empty()) {
        (void)sql->updateWgt(rows->front()->wId, widget);
        return;
    }
    if (creation == TableCreation::CreateIfMissing) {
        (void)sql->createWgtTable();
    }
    (void)sql->insertWgt(widget);
}

// --- Launch -------------------------------------------------------------------------

void WWidgetMgr::loadMainWidget() {
    initMainWidget();
    createReqFolder();
    if (wMainWgt && wMainWgt->showMySpace == 1) {
        initSpaceWidget();
    }
    createTmpFolder();
}

void WWidgetMgr::initMainWidget() {
    std::string configPath = format("%@/%@", resourcesPath_, "widget/config.xml");
    std::optional<std::string> version = probeVersion(configPath);
    std::optional<WidgetList> rows = openDatabase()->selectWgtByType(F_WWIDGET_MAINWIDGET);
    if (sameVersion(rows, version)) {
        wMainWgt = rows->front();
        return;
    }
    std::optional<ConfigDict> dictionary = wgtParameters(configPath);
    if (!dictionary) {
        consoleLog("the main widget has no readable config.xml: " + configPath);
        return;
    }
    auto widget = buildRecord(std::move(*dictionary), "widget", F_WWIDGET_MAINWIDGET);
    writeWgtToDB(*widget, TableCreation::CreateIfMissing);
    completePaths(*widget);
    wMainWgt = widget;
}

std::optional<std::string> WWidgetMgr::mainDataFolder() const {
    if (!wMainWgt || !wMainWgt->appId || !isSafePathComponent(*wMainWgt->appId)) {
        return std::nullopt;
    }
    return format("%@/apps/%@", documentsPath_, *wMainWgt->appId);
}

void WWidgetMgr::initSpaceWidget() {
    if (!wMainWgt) {
        return;
    }
    std::optional<std::string> dataFolder = curWidgetPath(*wMainWgt);
    if (!dataFolder) {
        return;
    }
    std::string target = format("%@/%@", *dataFolder, "myspace");
    std::string archive = resourcesPath_ + "/space/space.zip";
    if (!fileExists(target + "/config.xml") && fileExists(archive)) {
        auto report = unzipArchive(archive, target, ExistingFiles::Keep);
        if (!report) {
            consoleLog(report.error());
        }
    }
    const std::string& mainAppId = *wMainWgt->appId;
    std::string configPath = format("%@/%@", documentsPath_,
                                    format("apps/%@/%@/%@", mainAppId, "myspace", "config.xml"));
    std::optional<std::string> version = probeVersion(configPath);
    std::optional<WidgetList> rows = openDatabase()->selectWgtByType(F_WWIDGET_SPACEWIDGET);
    if (sameVersion(rows, version)) {
        wSpaceWgt = rows->front();
        return;
    }
    std::optional<ConfigDict> dictionary = wgtParameters(configPath);
    if (!dictionary) {
        return;
    }
    auto widget = buildRecord(std::move(*dictionary), format("apps/%@/%@", mainAppId, "myspace"),
                              F_WWIDGET_SPACEWIDGET);
    writeWgtToDB(*widget, TableCreation::UseExisting);
    completePaths(*widget);
    wSpaceWgt = widget;
}

// --- Folders and facts --------------------------------------------------------------

std::optional<std::string> WWidgetMgr::curWidgetPath(const WWidget& widget) {
    std::optional<std::string> folder;
    if (widget.wgtType == F_WWIDGET_MAINWIDGET) {
        if (!widget.appId || !isSafePathComponent(*widget.appId)) {
            consoleLog("the main widget has no usable appId, so it has no data folder");
            return std::nullopt;
        }
        folder = format("%@/apps/%@", documentsPath_, *widget.appId);
    } else {
        folder = widget.widgetPath;
    }
    if (folder) {
        createFolder(*folder);
    }
    return folder;
}

void WWidgetMgr::createReqFolder() {
    if (auto dataFolder = wMainWgt ? curWidgetPath(*wMainWgt) : std::nullopt) {
        for (const char* name : {"video", "audio", "photo", "myspace"}) {
            createFolder(format("%@/%@", *dataFolder, name));
        }
    }
    createFolder(documentsPath_ + "/widgets");
}

void WWidgetMgr::createTmpFolder() {
    std::string list = documentsPath_ + "/tessera/widgetapp";
    for (int i = 1; i <= 20; ++i) {
        createFolder(format("%@/%d", list, i));
    }
}

std::optional<std::string> WWidgetMgr::tesseraID() {
    return openDatabase()->selectTesseraId();
}

bool WWidgetMgr::isHaveTesseraId() {
    return tesseraID().has_value();
}

// --- Look-ups -----------------------------------------------------------------------

std::shared_ptr<WWidget> WWidgetMgr::wgtDataByAppId(const std::string& appId) {
    if (!isSafePathComponent(appId)) {
        consoleLog("not a widget appId: " + appId);
        return nullptr;
    }
    std::string configPath =
        format("%@/%@", documentsPath_, format("%@/%@/%@", "widgets", appId, "config.xml"));
    NSLog("configPath=%@", configPath);
    std::optional<std::string> version = probeVersion(configPath);
    std::optional<WidgetList> rows = openDatabase()->selectWgtByAppId(appId);
    if (sameVersion(rows, version)) {
        return rows->front();
    }
    if (!fileExists(configPath)) {
        return rows && !rows->empty() ? rows->front() : nullptr;
    }
    std::optional<ConfigDict> dictionary = wgtParameters(configPath);
    if (!dictionary) {
        return nullptr;
    }
    auto widget =
        buildRecord(std::move(*dictionary), format("%@/%@", "widgets", appId), F_WWIDGET_INSTALLED);
    writeWgtToDB(*widget, TableCreation::UseExisting);
    completePaths(*widget);
    return widget;
}

std::shared_ptr<WWidget> WWidgetMgr::wgtPluginDataByAppId(const std::string& appId,
                                                          const WWidget& curWgt) {
    if (!isSafePathComponent(appId) || !curWgt.widgetPath) {
        return nullptr;
    }
    std::string pluginFolder = format("%@/plugin", *curWgt.widgetPath);
    std::string configPath = format("%@/%@/%@", pluginFolder, appId, "config.xml");
    NSLog("configPath=%@", configPath);
    if (!fileExists(configPath)) {
        return nullptr;
    }
    std::optional<ConfigDict> dictionary = wgtParameters(configPath);
    if (!dictionary) {
        return nullptr;
    }
    auto widget =
        buildRecord(std::move(*dictionary), pluginFolder + "/" + appId, F_WWIDGET_PLUGINWIDGET);
    // The start page and icon are absolute paths in the plug-in folder; they become file
    // URLs. The data folder is the host's, so a plug-in widget reads and writes there.
    completePaths(*widget);
    if (curWgt.wgtType == F_WWIDGET_MAINWIDGET) {
        widget->widgetPath =
            curWgt.appId && isSafePathComponent(*curWgt.appId)
                ? std::optional(format("%@/apps/%@", documentsPath_, *curWgt.appId))
                : std::nullopt;
    } else {
        widget->widgetPath = curWgt.widgetPath;
    }
    NSLog("tmpWgtObj.iconPath=%@,tmpWgtObj.indexurl=%@", widget->iconPath.value_or("(null)"),
          widget->indexUrl.value_or("(null)"));
    return widget;
}

std::shared_ptr<WWidget> WWidgetMgr::wgtDataByID(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= wgtArr.size()) {
        return nullptr;
    }
    return wgtArr[static_cast<size_t>(index)];
}

void WWidgetMgr::loadAllWidget() {
    std::string listFolder = documentsPath_ + "/tessera/widgetapp";
    if (!fileExists(listFolder)) {
        createFolder(listFolder);
        return;
    }
    if (!g_file_test(listFolder.c_str(), G_FILE_TEST_IS_DIR)) {
        return;
    }
    std::optional<std::string> storedId = tesseraID();
    std::vector<std::shared_ptr<WWidget>> found;
    GUniquePtr<GDir> dir(g_dir_open(listFolder.c_str(), 0, nullptr));
    while (const char* name = dir ? g_dir_read_name(dir.get()) : nullptr) {
        std::string entry(name);
        if (entry.starts_with(".")) {
            continue;
        }
        std::string configPath = format("%@/%@/config.xml", listFolder, entry);
        if (!g_file_test(configPath.c_str(), G_FILE_TEST_IS_REGULAR)) {
            continue;
        }
        std::optional<ConfigDict> dictionary = wgtParameters(configPath);
        if (!dictionary) {
            continue;
        }
        (*dictionary)["widgetPath"] = format("tessera/widgetapp/%@", entry);
        if (storedId) {
            (*dictionary)["tesseraId"] = *storedId;
        }
        auto widget = dictToWgt(*dictionary);
        widget->wgtType = F_WWIDGET_LOCALLIST;
        found.push_back(std::move(widget));
    }
    auto sql = openDatabase();
    (void)sql->deleteWgtByType(F_WWIDGET_LOCALLIST);
    if (found.empty()) {
        return;
    }
    if (!sql->beginBatch()) {
        return;
    }
    bool ok = true;
    for (const auto& widget : found) {
        ok = sql->insertWgt(*widget) && ok;
    }
    if (!ok || !sql->commitBatch()) {
        (void)sql->operateSQL("ROLLBACK");
    }
}

int WWidgetMgr::widgetNumber() {
    loadAllWidget();
    std::optional<WidgetList> rows = openDatabase()->selectWgtByType(F_WWIDGET_LOCALLIST);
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
    if (wSpaceWgt && wSpaceWgt->appId == appId) {
        wSpaceWgt.reset();
    }
    {
        auto sql = openDatabase();
        std::optional<WidgetList> rows = sql->selectWgtByAppId(appId);
        if (rows && !rows->empty()) {
            (void)sql->deleteWgtByAppId(appId);
        }
    }
    std::optional<std::string> folder;
    if (appId == kSpaceWidgetRemovalId) {
        if (wMainWgt && wMainWgt->appId && isSafePathComponent(*wMainWgt->appId)) {
            folder = format("%@/%@", documentsPath_,
                            format("%@/%@/%@", "apps", *wMainWgt->appId, "myspace"));
        }
    } else {
        folder = format("%@/%@", documentsPath_, format("%@/%@", "widgets", appId));
    }
    if (!folder || !fileExists(*folder)) {
        return 1;
    }
    return removeTree(*folder) ? 0 : 1;
}

// --- Platform server ----------------------------------------------------------------

void WWidgetMgr::setRegistration(std::unique_ptr<WidgetRegistration> registration) {
    registration_ = std::move(registration);
}

void WWidgetMgr::tesseraRegist() {
    if (!registration_) {
        consoleLog("no platform server client is installed; installation registration skipped");
        return;
    }
    registration_->tesseraRegist(*this);
}

void WWidgetMgr::wgtRegist(WWidget& widget) {
    if (!registration_) {
        consoleLog("no platform server client is installed; widget registration skipped");
        return;
    }
    registration_->wgtRegist(*this, widget);
}

void WWidgetMgr::wgtReport(const std::optional<std::string>& widgetId) {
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
    auto texts = settings_.digestTexts();
    if (!texts) {
        consoleLog(texts.error());
        return std::nullopt;
    }
    std::string input = imei + (*texts)[0] + tesseraId + (*texts)[1] + appId + (*texts)[2] + ver +
                        (*texts)[3] + channelCode;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        return std::nullopt;
    }
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", digest[i]);
        out += pair;
    }
    return out;
}

}  // namespace tessera
