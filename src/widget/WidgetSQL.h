#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "widget/WWidget.h"

struct sqlite3;

namespace tessera {

// A value bound to a statement parameter. Absent texts are stored as the text "(null)",
// the stored format the database has always had.
using SqlValue = std::variant<int64_t, std::optional<std::string>>;

using WidgetList = std::vector<std::shared_ptr<WWidget>>;

inline constexpr const char* kWidgetDatabaseName = "tesseraDB";
inline constexpr const char* kWidgetTable = "wgtTab";
inline constexpr const char* kTesseraTable = "tesseraTab";

// The widget database "tesseraDB" in the documents folder. Every user opens it, runs its
// statements and closes it again (the destructor closes a handle left open). Every value
// (appIds, versions, paths, ids, names) is bound as a parameter, never spliced into the
// statement text. Records are stored with relative paths and completed when read.
class WidgetSQL {
  public:
    WidgetSQL(std::string documentsPath, std::string resourcesPath);
    ~WidgetSQL();
    WidgetSQL(const WidgetSQL&) = delete;
    WidgetSQL& operator=(const WidgetSQL&) = delete;

    // Opens (creating it when missing) the database of that name in the documents folder.
    bool Open_database(const std::string& name);
    void close_database();

    // Runs statement text without values; it may hold several statements separated by ";".
    bool operateSQL(const std::string& sql);
    // Runs one statement with its parameters bound in order.
    bool operateSQL(const std::string& sql, const std::vector<SqlValue>& values);
    void insertSql(const std::string& sql, const std::vector<SqlValue>& values = {});
    void updateSql(const std::string& sql, const std::vector<SqlValue>& values = {});
    void deleteSql(const std::string& sql, const std::vector<SqlValue>& values = {});
    void createTable(const std::string& sql);
    void dropTable(const std::string& tableName);

    // The text of column 1 of the last row where it is neither NULL nor "(null)".
    std::optional<std::string> select(const std::string& query,
                                      const std::vector<SqlValue>& values = {});
    // One completed record per row; no value when the query fails or yields no rows.
    std::optional<WidgetList> selectWgt(const std::string& query,
                                        const std::vector<SqlValue>& values = {});

    // The statements the widget layer issues.
    bool createWgtTable();                                                 // S1
    std::optional<WidgetList> selectWgtByAppId(const std::string& appId);  // S2
    std::optional<WidgetList> selectWgtByType(int wgtType);                // S3
    bool insertWgt(const WWidget& widget);                                 // S4
    bool updateWgt(int32_t rowId, const WWidget& widget);                  // S5
    bool deleteWgtByType(int wgtType);                                     // S6
    bool deleteWgtByAppId(const std::string& appId);                       // S7
    bool setRegistration(const std::string& appId, const std::optional<std::string>& widgetId,
                         const std::optional<std::string>& tesseraId,
                         const std::optional<std::string>& md5Code);  // S8
    std::optional<std::string> selectTesseraId();                     // S9
    bool storeTesseraId(const std::string& tesseraId);                // S10

    // Runs the statements between the two calls as one transaction.
    bool beginBatch();
    bool commitBatch();

    sqlite3* dbObject = nullptr;

  private:
    std::string documentsPath_;
    std::string resourcesPath_;
};

}  // namespace tessera
