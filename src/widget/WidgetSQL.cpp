/*
 * Keeps widget records and the installation id in SQLite through one handle, dbObject, which
 * Open_database must set before any statement can run. Statements with values go through prepare,
 * which compiles the text and binds the values in order; operateSQL, select or selectWgt then
 * steps the result. The table-specific operations supply the SQL text and value lists for these.
 * Absent texts become a marker text on the way in and no value again on the way out.
 */
#include "widget/WidgetSQL.h"

#include <sqlite3.h>

#include "util/BUtility.h"
#include "util/Log.h"

namespace tessera {

namespace {

// Written by prepare and recognised by columnText, so both must use the same text. A field whose
// real content is this text also reads back as absent.
constexpr const char* kNullText = "(null)";

// The order is a contract with selectWgt, which reads by position: id is column 0, appId column 3,
// orientation column 21. A name added, removed or moved here shifts the indexes there.
constexpr const char* kWidgetColumns =
    "id,tesseraId,widgetId,appId,ver,channelCode,imei,md5Code,widgetName,iconPath,widgetPath,"
    "indexUrl,obfuscation,wgtType,logServerIp,updateUrl,showMySpace,description,author,email,"
    "license,orientation";
constexpr int kWidgetColumnCount = 22;

// Finalizes the statement on every way out of a method. Closing depends on it, as sqlite3_close
// refuses a handle that still has unfinalized statements.
struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Copies the text, because SQLite's buffer is valid only until the next step or finalize.
std::optional<std::string> columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (text == nullptr) {
        return std::nullopt;
    }
    // The size is asked for after the text, so it measures the UTF-8 form just fetched.
    std::string value(reinterpret_cast<const char*>(text),
                      static_cast<size_t>(sqlite3_column_bytes(statement, column)));
    if (value == kNullText) {
        return std::nullopt;
    }
    return value;
}

// Widens the number without reducing it to 0 or 1.
int64_t boolInt(int value) {
    return value;
}

// The columns of S4 and S5 from a record, in the order of those statements.
std::vector<SqlValue> storedFields(const WWidget& w, bool withIdentity) {
    // Each value must land on its own "?": insertWgt binds 19 values, updateWgt the 17 without
    // identity and then the row id. widgetId and md5Code are not among them, so an update leaves
    // those two columns as they are and an insert leaves them NULL.
    std::vector<SqlValue> values;
    values.emplace_back(w.tesseraId);
    if (withIdentity) {
        values.emplace_back(w.appId);
    }
    values.emplace_back(w.ver);
    values.emplace_back(w.channelCode);
    values.emplace_back(w.imei);
    values.emplace_back(w.widgetName);
    values.emplace_back(w.iconPath);
    values.emplace_back(w.widgetPath);
    values.emplace_back(w.indexUrl);
    values.emplace_back(boolInt(w.obfuscation));
    if (withIdentity) {
        values.emplace_back(int64_t{w.wgtType});
    }
    values.emplace_back(w.logServerIp);
    values.emplace_back(w.updateUrl);
    values.emplace_back(boolInt(w.showMySpace));
    values.emplace_back(w.description);
    values.emplace_back(w.author);
    values.emplace_back(w.email);
    values.emplace_back(w.license);
    values.emplace_back(int64_t{w.orientation});
    return values;
}

}  // namespace

WidgetSQL::WidgetSQL(std::string documentsPath, std::string resourcesPath)
    : documentsPath_(std::move(documentsPath)), resourcesPath_(std::move(resourcesPath)) {}

WidgetSQL::~WidgetSQL() {
    close_database();
}

// A handle still open is closed first, so reopening does not leak it. dbObject is set only on
// success and stays null after a failure.
bool WidgetSQL::Open_database(const std::string& name) {
    close_database();
    std::string path = documentsPath_ + "/" + name;
    sqlite3* handle = nullptr;
    int status =
        sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a handle even when opening fails, and it must be closed; closing
    // null does nothing.
    if (status != SQLITE_OK) {
        sqlite3_close(handle);
        NSLog("[fail to open DBName=%@]", name);
        return false;
    }
    // Waits up to about 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(handle, 2000);
    dbObject = handle;
    DevNSLog("[success to open DBName=%@]", name);
    return true;
}

// Can be called repeatedly, as the handle is cleared. Closing rolls back a batch that was begun
// but not committed.
void WidgetSQL::close_database() {
    if (dbObject != nullptr) {
        sqlite3_close(dbObject);
        dbObject = nullptr;
    }
}

// sqlite3_exec stops at the first statement that fails; the effects of the earlier ones are not
// undone here.
bool WidgetSQL::operateSQL(const std::string& sql) {
    if (dbObject == nullptr) {
        DevNSLog("[WidgetSQL do sql failed, error=%s]", "the database is not open");
        return false;
    }
    char* message = nullptr;
    if (sqlite3_exec(dbObject, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        DevNSLog("[WidgetSQL do sql failed, error=%s]",
                 message ? message : sqlite3_errmsg(dbObject));
        sqlite3_free(message);
        return false;
    }
    DevNSLog("[WidgetSQL do sql success]");
    return true;
}

namespace {

// Returns null on failure, after logging it. Only the first statement in the text is compiled, so
// text with several needs the overload without values. More values than parameters fail at the
// bind, while parameters left without a value are NULL.
Statement prepare(sqlite3* db, const std::string& sql, const std::vector<SqlValue>& values) {
    if (db == nullptr) {
        DevNSLog("[WidgetSQL do sql failed, error=%s]", "the database is not open");
        return nullptr;
    }
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        DevNSLog("[WidgetSQL do sql failed, error=%s]", sqlite3_errmsg(db));
        sqlite3_finalize(raw);
        return nullptr;
    }
    Statement statement(raw);
    // SQLite numbers parameters from 1.
    int index = 1;
    for (const SqlValue& value : values) {
        int status;
        if (const int64_t* number = std::get_if<int64_t>(&value)) {
            status = sqlite3_bind_int64(raw, index, *number);
        } else {
            const auto& text = std::get<std::optional<std::string>>(value);
            const std::string& stored = text ? *text : std::string(kNullText);
            // The string stored ends with this turn of the loop, so SQLITE_TRANSIENT makes SQLite
            // take its own copy.
            status = sqlite3_bind_text(raw, index, stored.data(), static_cast<int>(stored.size()),
                                       SQLITE_TRANSIENT);
        }
        if (status != SQLITE_OK) {
            DevNSLog("[WidgetSQL do sql failed, error=%s]", sqlite3_errmsg(db));
            return nullptr;
        }
        ++index;
    }
    return statement;
}

}  // namespace

// True means the statement ran to its end, not that it changed a row: an update or delete that
// matches nothing also gives true.
bool WidgetSQL::operateSQL(const std::string& sql, const std::vector<SqlValue>& values) {
    Statement statement = prepare(dbObject, sql, values);
    if (!statement) {
        return false;
    }
    int status;
    while ((status = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    if (status != SQLITE_DONE) {
        DevNSLog("[WidgetSQL do sql failed, error=%s]", sqlite3_errmsg(dbObject));
        return false;
    }
    DevNSLog("[WidgetSQL do sql success]");
    return true;
}

// This wrapper and those below drop the result, so a caller that must know about a failure calls
// operateSQL itself.
void WidgetSQL::insertSql(const std::string& sql, const std::vector<SqlValue>& values) {
    (void)operateSQL(sql, values);
}
void WidgetSQL::updateSql(const std::string& sql, const std::vector<SqlValue>& values) {
    (void)operateSQL(sql, values);
}
void WidgetSQL::deleteSql(const std::string& sql, const std::vector<SqlValue>& values) {
    (void)operateSQL(sql, values);
}
void WidgetSQL::createTable(const std::string& sql) {
    (void)operateSQL(sql);
}

// There is no "if exists", so dropping a missing table fails, which is only logged.
void WidgetSQL::dropTable(const std::string& tableName) {
    // Table names are the layer's own constants, never outside text.
    (void)operateSQL(format("DROP TABLE %@", tableName));
}

// Columns count from 0, so column 1 is the second. Each usable text replaces the one before: rows
// (1, "A"), (2, "B"), (3, NULL) give "B".
std::optional<std::string> WidgetSQL::select(const std::string& query,
                                             const std::vector<SqlValue>& values) {
    Statement statement = prepare(dbObject, query, values);
    if (!statement) {
        return std::nullopt;
    }
    std::optional<std::string> result;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        if (sqlite3_column_count(statement.get()) < 2) {
            continue;
        }
        if (auto text = columnText(statement.get(), 1)) {
            result = std::move(text);
        }
    }
    return result;
}

// The query must give the columns of kWidgetColumns in that order, as fields are filled by
// position. A result without rows is no value, not an empty list.
std::optional<WidgetList> WidgetSQL::selectWgt(const std::string& query,
                                               const std::vector<SqlValue>& values) {
    DevNSLog("select sqlStr=%@", query);
    Statement statement = prepare(dbObject, query, values);
    if (!statement) {
        return std::nullopt;
    }
    WidgetList list;
    int status;
    while ((status = sqlite3_step(statement.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = statement.get();
        // The rows of one result all have the same number of columns, so a narrower query ends at
        // its first row and gives no value.
        if (sqlite3_column_count(row) < kWidgetColumnCount) {
            break;
        }
        auto w = std::make_shared<WWidget>();
        // The row's key, which updateWgt takes as rowId.
        w->wId = sqlite3_column_int(row, 0);
        w->tesseraId = columnText(row, 1);
        w->widgetId = columnText(row, 2);
        w->appId = columnText(row, 3);
        w->ver = columnText(row, 4);
        w->channelCode = columnText(row, 5);
        w->imei = columnText(row, 6);
        w->md5Code = columnText(row, 7);
        w->widgetName = columnText(row, 8);
        w->iconPath = columnText(row, 9);
        w->widgetPath = columnText(row, 10);
        w->indexUrl = columnText(row, 11);
        w->obfuscation = sqlite3_column_int(row, 12);
        w->wgtType = sqlite3_column_int(row, 13);
        w->logServerIp = columnText(row, 14);
        w->updateUrl = columnText(row, 15);
        w->showMySpace = sqlite3_column_int(row, 16);
        w->description = columnText(row, 17);
        w->author = columnText(row, 18);
        w->email = columnText(row, 19);
        w->license = columnText(row, 20);
        w->orientation = sqlite3_column_int(row, 21);

        // Works on the paths just read, so it must follow the assignments above; the log line
        // below then shows the completed path.
        completeWidgetPaths(*w, resourcesPath_, documentsPath_);
        if (w->wgtType == F_WWIDGET_SPACEWIDGET || w->wgtType == F_WWIDGET_INSTALLED ||
            w->wgtType == F_WWIDGET_LOCALLIST) {
            BUtility::writeLog(format("widetSql---%@", w->widgetPath.value_or("(null)")));
        }
        list.push_back(std::move(w));
    }
    // SQLITE_ROW is left here only by the break above and is no SQLite error.
    if (status != SQLITE_DONE && status != SQLITE_ROW) {
        DevNSLog("[WidgetSQL do sql failed, error=%s]", sqlite3_errmsg(dbObject));
    }
    DevNSLog("[widgetSQL widgetArray count=%d", static_cast<int>(list.size()));
    if (list.empty()) {
        return std::nullopt;
    }
    return list;
}

// Harmless when the table exists, but it then leaves the table as it is: a column added here does
// not reach databases already made. SQLite fills in id when an insert omits it.
bool WidgetSQL::createWgtTable() {
    return operateSQL(format(
        "create table if not exists %@(id integer primary key,tesseraId text,widgetId text, "
        "appId text,ver text,channelCode text,imei text,md5Code text,widgetName text,iconPath "
        "text,widgetPath text,indexUrl text,obfuscation integer,wgtType integer,logServerIp "
        "text,updateUrl text,showMySpace integer,description text,author text,email text,license "
        "text,orientation integer)",
        kWidgetTable));
}

// May give several records, since the table does not make appId unique.
std::optional<WidgetList> WidgetSQL::selectWgtByAppId(const std::string& appId) {
    return selectWgt(format("select %@ from %@ where appId=?", kWidgetColumns, kWidgetTable),
                     {SqlValue(std::optional<std::string>(appId))});
}

std::optional<WidgetList> WidgetSQL::selectWgtByType(int wgtType) {
    return selectWgt(format("select %@ from %@ where wgtType=?", kWidgetColumns, kWidgetTable),
                     {SqlValue(int64_t{wgtType})});
}

// Adds a row even when the appId is already stored, so a caller that wants one row per appId must
// look first.
bool WidgetSQL::insertWgt(const WWidget& widget) {
    return operateSQL(
        format("insert into %@(tesseraId,appId,ver,channelCode,imei,widgetName,iconPath,"
               "widgetPath,indexUrl,obfuscation,wgtType,logServerIp,updateUrl,showMySpace,"
               "description,author,email,license,orientation) "
               "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
               kWidgetTable),
        storedFields(widget, true));
}

bool WidgetSQL::updateWgt(int32_t rowId, const WWidget& widget) {
    std::vector<SqlValue> values = storedFields(widget, false);
    // The id goes last because its "?" stands in the where clause, after the 17 set columns: it is
    // parameter 18.
    values.emplace_back(int64_t{rowId});
    return operateSQL(
        format("update %@ set tesseraId=?,ver=?,channelCode=?,imei=?,widgetName=?,iconPath=?,"
               "widgetPath=?,indexUrl=?,obfuscation=?,logServerIp=?,updateUrl=?,showMySpace=?,"
               "description=?,author=?,email=?,license=?,orientation=? where id=?",
               kWidgetTable),
        values);
}

bool WidgetSQL::deleteWgtByType(int wgtType) {
    return operateSQL(format("delete from %@ where wgtType=?", kWidgetTable),
                      {SqlValue(int64_t{wgtType})});
}

// Takes no account of wgtType: rows of the appId go whatever their kind.
bool WidgetSQL::deleteWgtByAppId(const std::string& appId) {
    return operateSQL(format("delete from %@ where appId=?", kWidgetTable),
                      {SqlValue(std::optional<std::string>(appId))});
}

// An absent id is not skipped: it is stored as the marker text and so clears what the row held.
bool WidgetSQL::setRegistration(const std::string& appId,
                                const std::optional<std::string>& widgetId,
                                const std::optional<std::string>& tesseraId,
                                const std::optional<std::string>& md5Code) {
    return operateSQL(
        format("update %@ set widgetId=?,tesseraId=?,md5Code=? where appId=?", kWidgetTable),
        {SqlValue(widgetId), SqlValue(tesseraId), SqlValue(md5Code),
         SqlValue(std::optional<std::string>(appId))});
}

// Relies on tesseraId being the second column of the table. Before the table exists the query does
// not compile, which gives no value.
std::optional<std::string> WidgetSQL::selectTesseraId() {
    return select(format("select * from %@", kTesseraTable));
}

bool WidgetSQL::storeTesseraId(const std::string& tesseraId) {
    // A table that still holds a valid id is dropped and made anew; one without a valid
    // id is kept (the create then fails harmlessly) and the new row, being the last
    // valid one, is what the next read returns.
    if (selectTesseraId()) {
        dropTable(kTesseraTable);
    }
    createTable(format("CREATE TABLE %@(id integer primary key, tesseraId text)", kTesseraTable));
    // Only this statement decides the result. No id is given, so SQLite assigns one; in a table
    // just made it is 1.
    return operateSQL(format("insert or replace into %@(tesseraId) values(?)", kTesseraTable),
                      {SqlValue(std::optional<std::string>(tesseraId))});
}

// Without a batch each statement commits on its own. Fails when one is already open on this
// handle, as SQLite does not nest them.
bool WidgetSQL::beginBatch() {
    return operateSQL("BEGIN");
}

// Other connections see the batch's changes only once this succeeds. Fails when no batch is open.
bool WidgetSQL::commitBatch() {
    return operateSQL("COMMIT");
}

}  // namespace tessera
