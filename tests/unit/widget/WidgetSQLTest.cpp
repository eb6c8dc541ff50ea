/*
 * Checks how widget records and the installation id are stored in SQLite and read back. Records go
 * in with relative paths and come out completed with the documents or bundle folder, depending on
 * their kind; rawColumn() goes around WidgetSQL to show what the file really holds. The other
 * tests cover updates that must keep certain columns, the choice among several installation ids,
 * and databases that cannot be read or opened. A WidgetSQL object has to be opened with
 * Open_database() before its queries can give results.
 */
#include "widget/WidgetSQL.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "WidgetTestSupport.h"

namespace tessera {
namespace {

using testing::ConsoleCapture;
using testing::EnvironmentScope;

// The paths are relative to the documents folder, the form in which installed widgets are stored.
// The fields left out let the tests see how absent values are written.
WWidget installedRecord(const std::string& appId) {
    WWidget w;
    w.tesseraId = "T1";
    w.appId = appId;
    w.ver = "1.0";
    w.channelCode = "ch";
    w.imei = "imei";
    w.widgetName = "Name";
    w.iconPath = "widgets/" + appId + "/icon.png";
    w.widgetPath = "widgets/" + appId;
    w.indexUrl = "widgets/" + appId + "/index.html";
    w.obfuscation = 1;
    w.wgtType = F_WWIDGET_INSTALLED;
    w.showMySpace = 1;
    w.orientation = 5;
    // logServerIp, updateUrl, description, author, email, license stay absent.
    return w;
}

// Reads one text column of the first row straight from the file.
std::string rawColumn(const std::string& dbPath, const std::string& query) {
    sqlite3* db = nullptr;
    sqlite3_open(dbPath.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    // Stays as it is when the query fails to compile or finds no row. An SQL NULL becomes
    // "<NULL>", which keeps it apart from the stored text "(null)".
    std::string value = "<no row>";
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        // The pointer belongs to the statement and is valid only until it is finalized, so the
        // text is copied into value first.
        const unsigned char* text = sqlite3_column_text(statement, 0);
        value = text ? reinterpret_cast<const char*>(text) : "<NULL>";
    }
    // The order matters: sqlite3_close() refuses to close a connection that still has an
    // unfinalized statement. Finalizing a null statement does nothing, so a failed prepare needs
    // no separate path.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

class WidgetSQLTest : public ::testing::Test {
  protected:
    // Only creates the object; the test still has to call Open_database().
    WidgetSQL open() { return WidgetSQL(scope.documents(), scope.bundle()); }
    EnvironmentScope scope;
};

TEST_F(WidgetSQLTest, StoresRelativeRecordsAndReadsThemCompleted) {
    const std::string appId = "it's a widget";  // a single quote, bound like any text
    {
        // The block closes this connection before the file is read by other ones below, so they
        // see what was really written.
        WidgetSQL sql(scope.documents(), scope.bundle());
        ASSERT_TRUE(sql.Open_database(kWidgetDatabaseName));
        ASSERT_TRUE(sql.createWgtTable());
        ASSERT_TRUE(sql.insertWgt(installedRecord(appId)));
    }
    std::string db = scope.documents() + "/tesseraDB";
    EXPECT_EQ(rawColumn(db, "select widgetPath from wgtTab"), "widgets/" + appId);
    // The two kinds of absence differ in the file: a record field without a value is written as
    // the text "(null)", while a column the insert does not fill stays NULL. Both read back as no
    // value.
    EXPECT_EQ(rawColumn(db, "select description from wgtTab"), "(null)");
    EXPECT_EQ(rawColumn(db, "select widgetId from wgtTab"), "<NULL>");

    WidgetSQL sql(scope.documents(), scope.bundle());
    ASSERT_TRUE(sql.Open_database(kWidgetDatabaseName));
    auto rows = sql.selectWgtByAppId(appId);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    const WWidget& w = *rows->front();
    EXPECT_GT(w.wId, 0);
    EXPECT_EQ(w.appId, appId);
    EXPECT_EQ(w.ver, "1.0");
    EXPECT_EQ(w.widgetName, "Name");
    EXPECT_EQ(w.widgetPath, scope.documents() + "/widgets/" + appId);
    EXPECT_EQ(w.indexUrl, "file://" + scope.documents() + "/widgets/" + appId + "/index.html");
    EXPECT_EQ(w.iconPath, "file://" + scope.documents() + "/widgets/" + appId + "/icon.png");
    EXPECT_EQ(w.obfuscation, 1);
    EXPECT_EQ(w.showMySpace, 1);
    EXPECT_EQ(w.orientation, 5);
    EXPECT_FALSE(w.description);
    EXPECT_FALSE(w.widgetId);
    EXPECT_FALSE(w.md5Code);

    // Installed widgets read back are written to the log file.
    std::string log = testing::readFile(scope.home() + "/tmp/log.txt");
    // Only the part of the line from the colon on is searched for, because the log holds other
    // text before it.
    EXPECT_NE(log.find(":  widetSql---" + scope.documents() + "/widgets/" + appId + "\r\n"),
              std::string::npos)
        << log;

    // A text that would change an unbound statement finds nothing.
    EXPECT_FALSE(sql.selectWgtByAppId("x' or '1'='1"));
    // No matching row gives no value, not an empty list.
    EXPECT_FALSE(sql.selectWgtByType(F_WWIDGET_LOCALLIST));
}

TEST_F(WidgetSQLTest, NullTextAndCompletionByKind) {
    WidgetSQL sql = open();
    ASSERT_TRUE(sql.Open_database(kWidgetDatabaseName));
    ASSERT_TRUE(sql.createWgtTable());
    WWidget main;
    main.appId = "main";
    main.widgetName = "(null)";  // stored as the text, read back as absent
    main.widgetPath = "widget";
    main.indexUrl = "widget/index.html";
    main.iconPath = "widget/icon.png";
    // The kind selects the folder used for completion: "widget" becomes the bundle's widget folder
    // here, whereas an installed widget's path is placed under documents.
    main.wgtType = F_WWIDGET_MAINWIDGET;
    ASSERT_TRUE(sql.insertWgt(main));
    WWidget web = installedRecord("web");
    web.indexUrl = "http://host/start.html";
    ASSERT_TRUE(sql.insertWgt(web));

    auto mains = sql.selectWgtByType(F_WWIDGET_MAINWIDGET);
    ASSERT_TRUE(mains);
    EXPECT_FALSE(mains->front()->widgetName);
    EXPECT_EQ(mains->front()->widgetPath, scope.bundle() + "/widget");
    EXPECT_EQ(mains->front()->indexUrl, "file://" + scope.bundle() + "/widget/index.html");
    auto webs = sql.selectWgtByAppId("web");
    ASSERT_TRUE(webs);
    EXPECT_EQ(webs->front()->indexUrl, "http://host/start.html");
}

TEST_F(WidgetSQLTest, UpdateKeepsRegistrationIdsAppIdAndKind) {
    WidgetSQL sql = open();
    ASSERT_TRUE(sql.Open_database(kWidgetDatabaseName));
    ASSERT_TRUE(sql.createWgtTable());
    ASSERT_TRUE(sql.insertWgt(installedRecord("a1")));
    ASSERT_TRUE(
        sql.setRegistration("a1", std::string("W9"), std::string("T1"), std::string("MD5")));
    auto before = sql.selectWgtByAppId("a1");
    ASSERT_TRUE(before);

    // Carries a different appId and kind on purpose. The row is chosen by its wId, and neither of
    // the two may be written to it.
    WWidget changed = installedRecord("other-app-id");
    changed.ver = "2.0";
    // An absent name replaces the stored "Name", so an update clears a field rather than keeping
    // its old value.
    changed.widgetName = std::nullopt;
    changed.wgtType = F_WWIDGET_LOCALLIST;
    ASSERT_TRUE(sql.updateWgt(before->front()->wId, changed));

    // Finding the row under "a1" already shows that its appId was not changed to "other-app-id".
    auto after = sql.selectWgtByAppId("a1");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->front()->ver, "2.0");
    EXPECT_FALSE(after->front()->widgetName);
    EXPECT_EQ(after->front()->widgetId, "W9");
    EXPECT_EQ(after->front()->md5Code, "MD5");
    EXPECT_EQ(after->front()->wgtType, F_WWIDGET_INSTALLED);

    ASSERT_TRUE(sql.deleteWgtByAppId("a1"));
    EXPECT_FALSE(sql.selectWgtByAppId("a1"));
}

TEST_F(WidgetSQLTest, InstallationIdIsTheLastValidRow) {
    WidgetSQL sql = open();
    ASSERT_TRUE(sql.Open_database(kWidgetDatabaseName));
    EXPECT_FALSE(sql.selectTesseraId());  // no table yet
    ASSERT_TRUE(
        sql.operateSQL("CREATE TABLE tesseraTab(id integer primary key, tesseraId text);"
                       "insert into tesseraTab(tesseraId) values('first');"
                       "insert into tesseraTab(tesseraId) values('(null)')"));
    // The row with the highest id holds "(null)", which does not count as an id, so the one before
    // it is used.
    EXPECT_EQ(sql.selectTesseraId(), "first");
    ASSERT_TRUE(sql.operateSQL("insert into tesseraTab(tesseraId) values('second')"));
    EXPECT_EQ(sql.selectTesseraId(), "second");

    ASSERT_TRUE(sql.storeTesseraId("new'id"));
    EXPECT_EQ(sql.selectTesseraId(), "new'id");
    // Four ids had been written by now, counting the "(null)" row, but storing a new one replaces
    // them all and leaves a single row.
    EXPECT_EQ(rawColumn(scope.documents() + "/tesseraDB", "select count(*) from tesseraTab"), "1");

    // A table without a valid id is kept and the new row wins.
    ASSERT_TRUE(
        sql.operateSQL("DROP TABLE tesseraTab; CREATE TABLE tesseraTab(id integer primary "
                       "key, tesseraId text); insert into tesseraTab(tesseraId) "
                       "values('(null)')"));
    // A table whose only row is "(null)" gives the same answer as a missing table.
    EXPECT_FALSE(sql.selectTesseraId());
    ASSERT_TRUE(sql.storeTesseraId(""));
    EXPECT_EQ(sql.selectTesseraId(), "");
}

TEST_F(WidgetSQLTest, CorruptOrUnopenableDatabaseGivesEmptyResultsAndIsLeftAlone) {
    const std::string garbage(4096, '\x5A');
    std::string db = scope.documents() + "/tesseraDB";
    testing::writeFile(db, garbage);
    ConsoleCapture console;
    {
        WidgetSQL sql = open();
        // The result is not checked because SQLite reads the file's header only when a statement
        // first needs it. The damage therefore shows up in the calls below.
        sql.Open_database(kWidgetDatabaseName);
        EXPECT_FALSE(sql.selectWgtByType(F_WWIDGET_MAINWIDGET));
        EXPECT_FALSE(sql.selectTesseraId());
        EXPECT_FALSE(sql.createWgtTable());
        EXPECT_FALSE(sql.insertWgt(installedRecord("a")));
    }
    EXPECT_TRUE(console.contains("[WidgetSQL do sql failed, error="));
    // The failed attempts to create the table and insert a row must not have changed a byte.
    EXPECT_EQ(testing::readFile(db), garbage);

    // SQLite creates a missing database file but not missing folders, so here the opening itself
    // fails.
    WidgetSQL nowhere(scope.dir() / "no/such/folder", scope.bundle());
    EXPECT_FALSE(nowhere.Open_database(kWidgetDatabaseName));
    EXPECT_TRUE(console.contains("[fail to open DBName=tesseraDB]"));
    // After a failed opening, statements and queries report failure or give no value instead of
    // using a connection that is not there.
    EXPECT_FALSE(nowhere.operateSQL("select 1"));
    EXPECT_FALSE(nowhere.selectWgtByAppId("a"));
}

}  // namespace
}  // namespace tessera
