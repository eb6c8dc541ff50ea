/*
 * Sends uexTessera commands to a view and checks the script statement that each leaves on the
 * view's page. A test hands run() a command with its arguments after '?', then compares the page's
 * newest statement with literal text or with what textCallback or intCallback builds. The answers
 * depend on state outside the page: the widget database, the information list, the folder of
 * listed widgets and the view's own widget and controller. Tests change that state between runs,
 * so the order of the runs within a test matters.
 */
#include "plugins/widget/EUExTessera.h"

#include <gtest/gtest.h>

#include "WidgetPluginTestSupport.h"
#include "doubles/ConsoleCapture.h"
#include "widget/WidgetSQL.h"

namespace tessera {
namespace {

using testing::BrowserStage;
using testing::FakeWebContent;

using TesseraMethods = testing::WidgetPluginTest;

TEST_F(TesseraMethods, PlatformIdAndVersion) {
    run(root(), "uexTessera.getPlatform");
    EXPECT_EQ(lastStatement(rootPage()),
              "if(uexTessera.cbGetPlatform!=null){uexTessera.cbGetPlatform(0,2,0);}");

    // With no id stored the answer goes to cbError, so a page that defines only cbGetId hears
    // nothing.
    run(root(), "uexTessera.getId");
    EXPECT_EQ(
        lastStatement(rootPage()),
        "if(uexTessera.cbError!=null){uexTessera.cbError(0,0,'tessera not register success');}");
    {
        // The inner scope ends this database object before the command runs, so getId has to find
        // the id in the database itself.
        WidgetSQL sql(documents(), test.bundle());
        ASSERT_TRUE(sql.Open_database(kWidgetDatabaseName));
        ASSERT_TRUE(sql.storeTesseraId("T42"));
    }
    run(root(), "uexTessera.getId");
    EXPECT_EQ(lastStatement(rootPage()), textCallback("uexTessera.cbGetId", 0, "T42"));

    run(root(), "uexTessera.getVersion");
    EXPECT_EQ(lastStatement(rootPage()),
              "if(uexTessera.cbError!=null){uexTessera.cbError(0,0,'no version');}");
}

TEST_F(TesseraMethods, VersionFromTheInformationList) {
    InfoList previous = AppEnvironment::current().infoList();
    auto info = InfoList::fromJsonText(R"({"tessera_version":"3.1"})", "test");
    ASSERT_TRUE(info);
    AppEnvironment::current().setInfoList(*info);
    // The manager is built after the new list is set, and the controller uses it for one command
    // only.
    WWidgetMgr versioned;
    stage->controller->mwWgtMgr = &versioned;
    run(root(), "uexTessera.getVersion");
    // The controller holds a plain pointer to a local object here, so the stage's own manager must
    // go back before the test ends.
    stage->controller->mwWgtMgr = stage->manager.get();
    AppEnvironment::current().setInfoList(previous);
    EXPECT_EQ(lastStatement(rootPage()), textCallback("uexTessera.cbGetVersion", 0, "3.1"));
}

// The JSON is compared as exact text, so the key order counts too: appId, widgetId, name, icon,
// version. The apostrophe in the name stays as it is, because escaping for the script belongs to
// the callback and not to the JSON.
TEST_F(TesseraMethods, WidgetJsonHoldsOnlyTheFieldsTheRecordHas) {
    WWidget sparse;
    sparse.appId = "a1";
    sparse.widgetName = "Name 'quoted'";
    EXPECT_EQ(EUExTessera::widgetJson(sparse), R"({"appId":"a1","name":"Name 'quoted'"})");

    WWidget full = sparse;
    full.widgetId = "W1";
    full.iconPath = "file:///icon.png";
    full.ver = "1.2";
    // A field outside those five adds no key, even when it is set.
    full.author = "not part of it";
    EXPECT_EQ(
        EUExTessera::widgetJson(full),
        R"({"appId":"a1","widgetId":"W1","name":"Name 'quoted'","icon":"file:///icon.png","version":"1.2"})");
    EXPECT_EQ(EUExTessera::widgetJson(WWidget{}), "{}");
}

// getWidgetInfo does not look at the folders itself: it reads the list that getWidgetNumber
// gathered last. That is why index 0 fails at first, although both widgets are already on disk.
TEST_F(TesseraMethods, WidgetInfoReadsTheListOfTheLastCount) {
    const std::string list = documents() + "/tessera/widgetapp/";
    testing::writeTextFile(list + "one/config.xml", testing::widgetConfig("listA"));
    testing::writeTextFile(list + "two/config.xml", testing::widgetConfig("listB"));
    // A folder whose name starts with a dot is passed over, so three folders give a count of 2.
    testing::writeTextFile(list + ".hidden/config.xml", testing::widgetConfig("hidden"));

    run(root(), "uexTessera.getWidgetInfo?0");
    EXPECT_EQ(lastStatement(rootPage()), intCallback("uexTessera.cbGetWidgetInfo", 2, 1))
        << "nothing before the first count";

    run(root(), "uexTessera.getWidgetNumber");
    EXPECT_EQ(lastStatement(rootPage()), intCallback("uexTessera.cbGetWidgetNumber", 2, 2));

    std::vector<std::string> listed;
    // The test does not assume which of the two widgets comes first, so it collects both
    // statements and compares them afterwards.
    for (const char* index : {"0", "1"}) {
        run(root(), std::string("uexTessera.getWidgetInfo?") + index);
        std::string statement = lastStatement(rootPage());
        ASSERT_TRUE(
            statement.starts_with("if(uexTessera.cbGetWidgetInfo!=null){"
                                  "uexTessera.cbGetWidgetInfo(0,1,'"))
            << statement;
        listed.push_back(statement);
    }
    // The manager's record at index 0 has to give the same JSON as the command did for index 0.
    std::shared_ptr<WWidget> first = manager().wgtDataByID(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(listed[0],
              textCallback("uexTessera.cbGetWidgetInfo", 1, EUExTessera::widgetJson(*first)));
    EXPECT_NE(listed[0], listed[1]);
    // Holds when exactly one statement names listA: one side is then true and the other false. If
    // both or neither named it, the sides would be equal and the check would fail.
    EXPECT_NE(listed[0].find("listA") == std::string::npos,
              listed[1].find("listA") == std::string::npos);

    run(root(), "uexTessera.getWidgetInfo?abc");
    EXPECT_EQ(lastStatement(rootPage()), listed[0]) << "abc reads index 0";
    // With two entries the valid indexes are 0 and 1, so these are the nearest values outside the
    // range on either side.
    for (const char* index : {"2", "-1"}) {
        run(root(), std::string("uexTessera.getWidgetInfo?") + index);
        EXPECT_EQ(lastStatement(rootPage()), intCallback("uexTessera.cbGetWidgetInfo", 2, 1))
            << index;
    }
    // An empty index reads 0; a command without one is answered 1.
    run(root(), "uexTessera.getWidgetInfo?");
    EXPECT_EQ(lastStatement(rootPage()), listed[0]);
    run(root(), "uexTessera.getWidgetInfo");
    EXPECT_EQ(lastStatement(rootPage()), intCallback("uexTessera.cbGetWidgetInfo", 2, 1));
}

TEST_F(TesseraMethods, CurrentAndMainWidget) {
    run(root(), "uexTessera.getCurrentWidgetInfo");
    EXPECT_EQ(lastStatement(rootPage()),
              textCallback("uexTessera.cbGetCurrentWidgetInfo", 1,
                           EUExTessera::widgetJson(*manager().mainWidget())));
    run(root(), "uexTessera.getMainWidgetId");
    EXPECT_EQ(lastStatement(rootPage()), textCallback("uexTessera.cbGetMainWidgetId", 0, "main1"));

    // A view without a widget or a controller.
    EBrowserView loose(Rect{0, 0, 320, 480}, nullptr, nullptr, nullptr, "root",
                       F_EBRW_VIEW_TYPE_MAIN, nullptr);
    FakeWebContent& page = BrowserStage::pageOf(loose);
    run(loose, "uexTessera.getCurrentWidgetInfo");
    EXPECT_EQ(lastStatement(page), intCallback("uexTessera.cbGetCurrentWidgetInfo", 2, 1));
    // Without a controller the id is still answered as text, '-1', through the usual callback,
    // whereas the widget information above fails with the number 1.
    run(loose, "uexTessera.getMainWidgetId");
    EXPECT_EQ(lastStatement(page), textCallback("uexTessera.cbGetMainWidgetId", 0, "-1"));
}

TEST_F(TesseraMethods, OnlyTheMainWidgetCleansTheCache) {
    EBrowserView* plugin = startShown(root(), "plug1");
    ASSERT_NE(plugin, nullptr);
    run(*plugin, "uexTessera.cleanCache");
    EXPECT_EQ(lastStatement(BrowserStage::pageOf(*plugin)),
              intCallback("uexTessera.cbCleanCache", 2, 1));
    // The refusal comes before any work: the plug-in widget is answered 1 and the cache has not
    // been touched.
    EXPECT_EQ(appControl.cacheClears(), 0);

    run(root(), "uexTessera.cleanCache");
    EXPECT_EQ(lastStatement(rootPage()), intCallback("uexTessera.cbCleanCache", 2, 0));
    EXPECT_EQ(appControl.cacheClears(), 1);
}

// Unlike cleanCache, exit is open to a plug-in widget. It only asks at first; emptying the folder
// and quitting wait for the answer to the dialog.
TEST_F(TesseraMethods, ExitEmptiesTheTemporaryFolderAndEndsWithStatusZero) {
    const std::string temporary = test.home() + "/tmp";
    testing::writeTextFile(temporary + "/a.txt", "a");
    EBrowserView* plugin = startShown(root(), "plug1");
    ASSERT_NE(plugin, nullptr);

    run(*plugin, "uexTessera.exit");
    ASSERT_EQ(test.dialogs.count(), 1u);
    EXPECT_EQ(test.dialogs.newest()->alert.title, "退出提示");
    // Button 1 declines, so no quit status is recorded and a second exit can ask again.
    ASSERT_TRUE(test.dialogs.answer(1));
    EXPECT_TRUE(appControl.quitStatuses().empty());

    // Capture starts after the declined dialog, so the single line counted below belongs to the
    // exit that was confirmed.
    testing::ConsoleCapture console;
    run(*plugin, "uexTessera.exit");
    ASSERT_TRUE(test.dialogs.answer(0));
    EXPECT_EQ(appControl.quitStatuses(), (std::vector<int>{0}));
    EXPECT_FALSE(testing::pathExists(temporary + "/a.txt"));
    EXPECT_EQ(console.countContaining("+++++Broad+++++: " + temporary + "/a.txt"), 1u);
}

}  // namespace
}  // namespace tessera
