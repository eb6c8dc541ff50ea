#pragma once

#include <memory>
#include <optional>
#include <string>

#include "widget/AllConfigParser.h"
#include "widget/WWidget.h"
#include "widget/WidgetFolders.h"
#include "widget/WidgetSQL.h"

namespace tessera {

// Whether storing a record may create the widget table first.
enum class TableCreation { CreateIfMissing, UseExisting };

// Where the record of a widget comes from.
struct RecordSource {
    enum class WithoutConfig { NoRecord, StoredRecord };

    // The widget's config.xml.
    std::string configPath;
    // The folder stored with the record: relative to the bundle (the main widget) or the
    // documents folder (the others).
    std::string widgetPath;
    int wgtType = F_WWIDGET_INSTALLED;
    // The stored rows the record may be: those of this appId, or else those of its kind.
    std::optional<std::string> appId;
    TableCreation creation = TableCreation::UseExisting;
    // What a missing config.xml gives: no record, or the first stored row.
    WithoutConfig withoutConfig = WithoutConfig::NoRecord;
};

// The widget records of one application. They are read from config.xml files and kept
// in the widget database tesseraDB with relative paths; records handed out are completed
// with the application's folders. Every operation opens the database afresh, so a widget
// whose files were replaced while the application runs is seen with its new content at
// the next look-up, and a corrupt database reads as empty (and is never written over).
class WidgetStore {
  public:
    explicit WidgetStore(WidgetFolders folders);

    const WidgetFolders& folders() const { return folders_; }

    // --- Records from config.xml ----------------------------------------------------
    // The config dictionary of the file; no value when it does not exist or cannot be read.
    static std::optional<ConfigDict> wgtParameters(const std::string& path);
    // The record a config dictionary describes, with its paths still relative.
    static std::shared_ptr<WWidget> dictToWgt(const ConfigDict& dictionary);
    // Adds "tesseraId" (when one is stored), "widgetPath" and "wgtType", then builds.
    std::shared_ptr<WWidget> buildRecord(ConfigDict dictionary, const std::string& widgetPath,
                                         int wgtType) const;

    // The current record of a widget, completed:
    // 1. The version of its config.xml is probed (the file is not read further).
    // 2. While the first stored row has that version, that row is the record.
    // 3. A missing config.xml gives what the source asks for.
    // 4. Otherwise the file is read, the record built, stored (an existing row of its
    //    appId is updated and keeps its registration ids) and completed. No record when
    //    the file cannot be read.
    std::shared_ptr<WWidget> currentRecord(const RecordSource& source) const;

    // --- Rows -----------------------------------------------------------------------
    // Stores the record: updates the row of its appId, or inserts one. A record without
    // an installation id gets the stored one first.
    void writeWgtToDB(WWidget& widget, TableCreation creation) const;
    // The completed records of a kind; no value when there are none.
    std::optional<WidgetList> rowsOfKind(int wgtType) const;
    void deleteRowsOfAppId(const std::string& appId) const;
    // Sets the registration ids of every row of the appId.
    void setRegistration(const std::string& appId, const std::optional<std::string>& widgetId,
                         const std::optional<std::string>& tesseraId,
                         const std::optional<std::string>& md5Code) const;

    // --- The installation -----------------------------------------------------------
    // The installation id the platform server handed out, once stored.
    std::optional<std::string> tesseraID() const;
    void storeTesseraId(const std::string& tesseraId) const;

    // --- The local widget list ------------------------------------------------------
    // Rebuilds the rows of the local list from its folder: every entry whose name does
    // not start with "." and that holds a config.xml, inserted in one batch. A missing
    // list folder is made and leaves the rows as they are.
    void loadAllWidget() const;

  private:
    std::unique_ptr<WidgetSQL> openDatabase() const;

    WidgetFolders folders_;
};

}  // namespace tessera
