/*
 * Turns config.xml files into widget records and keeps those records in the widget database.
 * currentRecord decides whether a stored row is still good by comparing versions, and otherwise
 * parses the configuration, builds a record and writes it. loadAllWidget instead rebuilds the rows
 * of the local list from its folders. Database work goes through short-lived connections from
 * openDatabase, so no handle is kept between calls. Records are written with relative paths and
 * completed only afterwards.
 */
#include "widget/WidgetStore.h"

#include <glib.h>

#include <utility>
#include <vector>

#include "util/BUtility.h"
#include "util/GLibPtr.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "widget/NamedValueProbe.h"

namespace tessera {

namespace {

bool fileExists(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

// Compares the first row only, and as exact text, so "1.0" and "1.0.0" differ. A version missing
// on either side counts as different, which leads currentRecord to read the configuration again.
bool sameVersion(const std::optional<WidgetList>& rows, const std::optional<std::string>& probed) {
    return rows && !rows->empty() && rows->front()->ver && probed && *rows->front()->ver == *probed;
}

std::optional<std::string> dictText(const ConfigDict& dictionary, const char* key) {
    auto it = dictionary.find(key);
    // A value of another type, such as a number, is treated like a missing key; calling get on it
    // would throw.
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

WidgetStore::WidgetStore(WidgetFolders folders) : folders_(std::move(folders)) {}

std::unique_ptr<WidgetSQL> WidgetStore::openDatabase() const {
    auto sql = std::make_unique<WidgetSQL>(folders_.documentsPath(), folders_.resourcesPath());
    (void)sql->Open_database(kWidgetDatabaseName);
    // The object is returned even when opening failed; its statements then fail and log, so
    // callers need no null check. The connection closes with the pointer.
    return sql;
}

// --- Records from config.xml --------------------------------------------------------

std::optional<ConfigDict> WidgetStore::wgtParameters(const std::string& path) {
    if (!fileExists(path)) {
        return std::nullopt;
    }
    return AllConfigParser::initwithReqData(path);
}

std::shared_ptr<WWidget> WidgetStore::dictToWgt(const ConfigDict& d) {
    auto w = std::make_shared<WWidget>();
    w->widgetId = dictText(d, "widgetId");
    w->tesseraId = dictText(d, "tesseraId");
    w->appId = nestedText(d, "widget", "appId");
    w->ver = nestedText(d, "widget", "version");
    w->channelCode = nestedText(d, "widget", "channelCode");
    // Taken from the device, not from the dictionary.
    w->imei = BUtility::getDeviceIdentifyNo();
    w->widgetName = dictText(d, "name");
    w->widgetPath = dictText(d, "widgetPath");

    // A start page or icon that config.xml does not name stays absent: the widget then
    // has nothing to show (or no icon) instead of a path to a file that cannot exist.
    if (auto src = nestedText(d, "content", "src")) {
        if (isWebAddress(src)) {
            w->indexUrl = src;
        } else {
            // A relative start page is put under the widget's folder: with widgetPath
            // "widgets/a1", "main.html" gives "widgets/a1/main.html" and "#" gives
            // "widgets/a1/index.html".
            w->indexUrl = format("%@/%@", w->widgetPath.value_or(""),
                                 *src == "#" ? std::string("index.html") : *src);
        }
    }
    if (auto icon = nestedText(d, "icon", "src")) {
        w->iconPath = format("%@/%@", w->widgetPath.value_or(""), *icon);
    }
    // Only the exact text "true" turns this on, whereas showMySpace below is on unless the text is
    // exactly "false".
    w->obfuscation = dictText(d, "obfuscation") == std::optional<std::string>("true") ? 1 : 0;
    // Without an integer type the record keeps the default that WWidget gives it.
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

std::shared_ptr<WWidget> WidgetStore::buildRecord(ConfigDict dictionary,
                                                  const std::string& widgetPath,
                                                  int wgtType) const {
    // The stored id replaces one named in the configuration; without a stored id the
    // configuration's own stays. The path and type below replace any value under the same key.
    if (auto stored = tesseraID()) {
        dictionary["tesseraId"] = *stored;
    }
    dictionary["widgetPath"] = widgetPath;
    dictionary["wgtType"] = wgtType;
    return dictToWgt(dictionary);
}

std::shared_ptr<WWidget> WidgetStore::currentRecord(const RecordSource& source) const {
    std::optional<std::string> version = probeConfigVersion(source.configPath);
    // A source with an appId is looked up by it, otherwise by type. The temporary connection lasts
    // until the end of this statement, and the rows own their data.
    std::optional<WidgetList> rows = source.appId ? openDatabase()->selectWgtByAppId(*source.appId)
                                                  : openDatabase()->selectWgtByType(source.wgtType);
    if (sameVersion(rows, version)) {
        return rows->front();
    }
    // In this mode a missing configuration falls back to the first stored row, whatever its
    // version. In the other mode it ends below with no record.
    if (source.withoutConfig == RecordSource::WithoutConfig::StoredRecord &&
        !fileExists(source.configPath)) {
        return rows && !rows->empty() ? rows->front() : nullptr;
    }
    std::optional<ConfigDict> dictionary = wgtParameters(source.configPath);
    if (!dictionary) {
        return nullptr;
    }
    auto widget = buildRecord(std::move(*dictionary), source.widgetPath, source.wgtType);
    // The write has to come before completePaths: the database keeps relative paths, and selectWgt
    // completes them again on each read.
    writeWgtToDB(*widget, source.creation);
    folders_.completePaths(*widget);
    return widget;
}

// --- Rows ---------------------------------------------------------------------------

void WidgetStore::writeWgtToDB(WWidget& widget, TableCreation creation) const {
    std::optional<WidgetList> rows;
    {
        // The block closes this connection before tesseraID opens its own; the rows are copies and
        // outlive it.
        auto sql = openDatabase();
        if (widget.appId) {
            rows = sql->selectWgtByAppId(*widget.appId);
        }
    }
    // Fills the caller's record as well, so it matches what is stored.
    if (!widget.tesseraId) {
        widget.tesseraId = tesseraID();
    }
    auto sql = openDatabase();
    // An existing row is updated in place and keeps its id; only the first match is changed.
    if (rows && !rows->empty()) {
        (void)sql->updateWgt(rows->front()->wId, widget);
        return;
    }
    // Creating the table matters only for an insert, since a row found above proves that it
    // exists.
    if (creation == TableCreation::CreateIfMissing) {
        (void)sql->createWgtTable();
    }
    (void)sql->insertWgt(widget);
}

std::optional<WidgetList> WidgetStore::rowsOfKind(int wgtType) const {
    return openDatabase()->selectWgtByType(wgtType);
}

void WidgetStore::deleteRowsOfAppId(const std::string& appId) const {
    auto sql = openDatabase();
    std::optional<WidgetList> rows = sql->selectWgtByAppId(appId);
    // The delete is issued only when the lookup found rows.
    if (rows && !rows->empty()) {
        (void)sql->deleteWgtByAppId(appId);
    }
}

void WidgetStore::setRegistration(const std::string& appId,
                                  const std::optional<std::string>& widgetId,
                                  const std::optional<std::string>& tesseraId,
                                  const std::optional<std::string>& md5Code) const {
    (void)openDatabase()->setRegistration(appId, widgetId, tesseraId, md5Code);
}

// --- The installation ---------------------------------------------------------------

std::optional<std::string> WidgetStore::tesseraID() const {
    return openDatabase()->selectTesseraId();
}

void WidgetStore::storeTesseraId(const std::string& tesseraId) const {
    (void)openDatabase()->storeTesseraId(tesseraId);
}

// --- The local widget list ----------------------------------------------------------

void WidgetStore::loadAllWidget() const {
    std::string listFolder = folders_.localListFolder();
    // A list folder that was missing holds no widgets, so it is created and the stored rows are
    // left as they are.
    if (!fileExists(listFolder)) {
        createFolder(listFolder);
        return;
    }
    if (!g_file_test(listFolder.c_str(), G_FILE_TEST_IS_DIR)) {
        return;
    }
    // Read once before the loop, so that the folders do not each cost a database connection.
    std::optional<std::string> storedId = tesseraID();
    std::vector<std::shared_ptr<WWidget>> found;
    GUniquePtr<GDir> dir(g_dir_open(listFolder.c_str(), 0, nullptr));
    // A folder that cannot be opened gives a null dir and ends the loop at once. GLib owns the
    // returned name, so it is copied into entry.
    while (const char* name = dir ? g_dir_read_name(dir.get()) : nullptr) {
        std::string entry(name);
        if (entry.starts_with(".")) {
            continue;
        }
        std::string configPath = format("%@/%@/config.xml", listFolder, entry);
        // Passes over empty slots made by createTmpFolder and stray files in the list folder.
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
        // Set after dictToWgt so that a wgtType in the configuration cannot change the kind; the
        // delete below finds these rows by that type.
        widget->wgtType = F_WWIDGET_LOCALLIST;
        found.push_back(std::move(widget));
    }
    // The old rows go first, so widgets whose folders have disappeared leave the list; with
    // nothing found, that is all there is to do.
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
        // The insert stands before "&& ok" so that it runs for the remaining records even after
        // one has failed.
        ok = sql->insertWgt(*widget) && ok;
    }
    // One failed insert or a failed commit undoes the whole batch, so the list is never stored in
    // part.
    if (!ok || !sql->commitBatch()) {
        (void)sql->operateSQL("ROLLBACK");
    }
}

}  // namespace tessera
