/*
 * Runs uexWidget commands on views and checks the answers, the containers and the dialogs that
 * result. A start makes a container under the widget's name and answers at once, but the container
 * comes to the front only when its start page has loaded, which the tests bring about with
 * completeLoad(). Finishing takes the container away, hands a result to the page that started it
 * and brings that page back; from the main widget it asks to leave the application instead. The
 * remaining tests cover removal, details for the space widget, opening addresses, push data and
 * the JSON of an update check.
 */
#include "plugins/widget/EUExWidget.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "WidgetPluginTestSupport.h"
#include "browser/BrowserStatements.h"
#include "browser/EBrowserToolBar.h"
#include "doubles/ConsoleCapture.h"

namespace tessera {
namespace {

using testing::BrowserStage;
using testing::FakeWebContent;

// A start is answered 0 when the widget is starting or already runs, 1 when arguments are missing
// and 2 when the widget cannot be started.
constexpr const char* kStart = "uexWidget.cbStartWidget";
// A removal is answered 0 when the target's folder has gone, and 1 when the caller may not remove
// it or there is no such widget.
constexpr const char* kRemove = "uexWidget.cbRemoveWidget";

using WidgetStart = testing::WidgetPluginTest;

TEST_F(WidgetStart, AnswersOneForMissingArgumentsAndTwoForWidgetsItCannotStart) {
    struct Case {
        const char* command;
        int answer;
    };
    // The first three rows fail on the arguments: none at all, an empty widget name, and three
    // fields where four are needed. The others have four fields and fail on the widget itself,
    // '..' among them, which is a path step and not a widget's name.
    const Case cases[] = {
        {"startWidget", 1},
        {"startWidget?&0&f&i", 1},
        {"startWidget?plug1&0&f", 1},
        {"startWidget?nothing&0&f&i", 2},
        {"startWidget?..&0&f&i", 2},
        // An installed widget is started only from the space widget.
        {"startWidget?inst1&0&f&i", 2},
    };
    for (const Case& c : cases) {
        run(root(), std::string("uexWidget.") + c.command);
        EXPECT_EQ(lastStatement(rootPage()), intCallback(kStart, 2, c.answer)) << c.command;
    }
    // The one container is the main widget's own.
    EXPECT_EQ(widgets().brwWndContainerCount(), 1u) << "no container was made";
}

TEST_F(WidgetStart, APluginWidgetComesToTheFrontOnceItsStartPageHasLoaded) {
    // The fields are widget, animation, function for the result, and information. The animation is
    // read from its leading digits, so '5abc' counts as 5, which is Fade.
    run(root(), "uexWidget.startWidget?plug1&5abc&onDone&hello");
    EXPECT_EQ(lastStatement(rootPage()), intCallback(kStart, 2, 0));
    EBrowserWindowContainer* started = widgets().brwWndContainerForKey("plug1");
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->startTransition(), WindowTransition::Fade);
    EXPECT_EQ(started->openerContainer(), &stage->mainContainer());
    EXPECT_EQ(started->openerForRet(), "onDone");
    EXPECT_EQ(started->openerInfo(), "hello");
    EXPECT_EQ(started->mwWgt->wgtType, F_WWIDGET_PLUGINWIDGET);
    // The answer 0 has already gone out here, so a script cannot take it to mean that the widget
    // is visible.
    EXPECT_EQ(widgets().aboveWindowContainer(), &stage->mainContainer()) << "not before its load";

    FakeWebContent& page = BrowserStage::pageOf(*started->meRootBrwWnd->meBrwView);
    ASSERT_EQ(page.loads().size(), 1u);
    EXPECT_EQ(page.loads()[0].url, "file://" + test.bundle() + "/widget/plugin/plug1/index.html");
    // Finishing the load is what moves the container up. The page that loses the front and the
    // page that gains it are each told.
    ASSERT_TRUE(page.completeLoad());
    EXPECT_EQ(widgets().aboveWindowContainer(), started);
    EXPECT_EQ(lastStatement(rootPage()), kStateChangeToBackground);
    EXPECT_EQ(lastStatement(page), kStateChangeToFront);

    // The information given at the start is kept on the container, and the started widget asks for
    // it from its own page.
    run(*started->meRootBrwWnd->meBrwView, "uexWidget.getOpenerInfo");
    EXPECT_EQ(lastStatement(page), textCallback("uexWidget.cbGetOpenerInfo", 0, "hello"));
}

// A plug-in widget is found by its folder's name; its config.xml may give another appId.
// It runs under the name it was started by, and a second start finds it running.
TEST_F(WidgetStart, APluginWidgetWhoseAppIdDiffersFromItsFolderLoadsUnderItsFolderName) {
    test.writeBundleFile("widget/plugin/plugdir/config.xml", testing::widgetConfig("otherid"));
    test.writeBundleFile("widget/plugin/plugdir/index.html", "<html>plug</html>");

    run(root(), "uexWidget.startWidget?plugdir&0&f&i");
    EXPECT_EQ(lastStatement(rootPage()), intCallback(kStart, 2, 0));
    EXPECT_EQ(widgets().brwWndContainerForKey("otherid"), nullptr);
    EBrowserWindowContainer* started = widgets().brwWndContainerForKey("plugdir");
    ASSERT_NE(started, nullptr);
    // The record keeps the appId from config.xml while the container is filed under the folder's
    // name, so the two must not be used for each other in a lookup.
    EXPECT_EQ(started->mwWgt->appId, "otherid");
    FakeWebContent& page = BrowserStage::pageOf(*started->meRootBrwWnd->meBrwView);
    ASSERT_EQ(page.loads().size(), 1u) << "the start page was asked for";
    EXPECT_EQ(page.loads()[0].url, "file://" + test.bundle() + "/widget/plugin/plugdir/index.html");
    ASSERT_TRUE(page.completeLoad());
    EXPECT_EQ(widgets().aboveWindowContainer(), started);

    // Puts the main widget back in front, so that the second start has something to change.
    widgets().showWindowContainerOnTop(stage->mainContainer());
    run(root(), "uexWidget.startWidget?plugdir&0&f&i");
    EXPECT_EQ(widgets().aboveWindowContainer(), started) << "shown again";
    EXPECT_EQ(page.loads().size(), 1u) << "not loaded again";
    EXPECT_EQ(widgets().brwWndContainerCount(), 2u);
}

// A widget that can never show is answered 2, not 0, and leaves no container behind.
TEST_F(WidgetStart, AWidgetWithoutAStartPageIsAnsweredTwoAndLeavesNothing) {
    // The first config names no start page at all; the second names a file that does not exist in
    // the folder.
    const std::pair<const char*, const char*> cases[] = {
        {"nocontent", "<widget appId=\"nocontent\" version=\"1\"><name>x</name></widget>"},
        {"nofile", "<widget appId=\"nofile\" version=\"1\"><content src=\"gone.html\"/></widget>"},
    };
    for (const auto& [folder, config] : cases) {
        test.writeBundleFile(std::string("widget/plugin/") + folder + "/config.xml", config);
        run(root(), std::string("uexWidget.startWidget?") + folder + "&0&f&i");
        EXPECT_EQ(lastStatement(rootPage()), intCallback(kStart, 2, 2)) << folder;
        EXPECT_EQ(widgets().brwWndContainerForKey(folder), nullptr) << folder;
    }
    EXPECT_EQ(widgets().brwWndContainerCount(), 1u);
    // Anything the refused starts had left waiting on the main loop would come due here, when
    // their containers are gone.
    test.mainLoop.advance(100);
}

TEST_F(WidgetStart, ARunningWidgetIsShownAgainWithoutReloadingAndWithNewOpenerDetails) {
    EBrowserView* plugin = startShown(root(), "plug1");
    ASSERT_NE(plugin, nullptr);
    // The widget keeps running behind the main one. The statements are then cleared, so the exact
    // lists below hold only what the second start causes.
    widgets().showWindowContainerOnTop(stage->mainContainer());
    clearAll();

    run(root(), "uexWidget.startWidget?plug1&3&again&second");
    EBrowserWindowContainer* started = widgets().brwWndContainerForKey("plug1");
    EXPECT_EQ(widgets().aboveWindowContainer(), started);
    EXPECT_EQ(BrowserStage::pageOf(*plugin).loads().size(), 1u) << "not loaded again";
    EXPECT_EQ(started->startTransition(), WindowTransition::PushFromBottom);
    EXPECT_EQ(started->openerForRet(), "again");
    EXPECT_EQ(started->openerInfo(), "second");
    EXPECT_EQ(widgets().lastTransition()->kind, TransitionKind::PushFromBottom);
    // The order differs from a first start. The page is already loaded, so the container moves up
    // within the command and the opener hears that it went to the background before it gets its
    // answer.
    EXPECT_EQ(rootPage().statements(),
              (std::vector<std::string>{kStateChangeToBackground, intCallback(kStart, 2, 0)}));
    EXPECT_EQ(BrowserStage::pageOf(*plugin).statements(),
              (std::vector<std::string>{kStateChangeToFront}));
}

// The second start neither loads again nor shows an unfinished page. It replaces the animation,
// function and information on the waiting container, and the load already under way then uses the
// new values.
TEST_F(WidgetStart, AWidgetStartedAgainWhileItsPageLoadsComesToTheFrontOnceLoaded) {
    run(root(), "uexWidget.startWidget?plug1&2&first&one");
    run(root(), "uexWidget.startWidget?plug1&5&second&two");
    // Both starts are answered 0, and no change of state is reported because nothing has moved
    // yet.
    EXPECT_EQ(rootPage().statements(),
              (std::vector<std::string>{intCallback(kStart, 2, 0), intCallback(kStart, 2, 0)}));
    EBrowserWindowContainer* started = widgets().brwWndContainerForKey("plug1");
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(widgets().aboveWindowContainer(), &stage->mainContainer()) << "not before its load";
    FakeWebContent& page = BrowserStage::pageOf(*started->meRootBrwWnd->meBrwView);
    EXPECT_EQ(page.loads().size(), 1u) << "not loaded again";
    EXPECT_TRUE(page.statements().empty());

    ASSERT_TRUE(page.completeLoad());
    EXPECT_EQ(widgets().aboveWindowContainer(), started);
    // Animation 5 of the second start is used, not animation 2 of the first.
    EXPECT_EQ(widgets().lastTransition()->kind, TransitionKind::Fade) << "the second start's";
    EXPECT_EQ(lastStatement(page), kStateChangeToFront);
    EXPECT_EQ(lastStatement(rootPage()), kStateChangeToBackground);
    EXPECT_EQ(started->openerForRet(), "second");
    EXPECT_EQ(started->openerInfo(), "two");
}

// A failed load leaves the container in place but not in front. Starting again has to tell this
// from a load still under way: here the page is requested a second time, while a pending load is
// left alone.
TEST_F(WidgetStart, AWidgetWhoseStartPageFailedIsLoadedAgainWhenStartedAgain) {
    run(root(), "uexWidget.startWidget?plug1&2&first&one");
    EBrowserWindowContainer* started = widgets().brwWndContainerForKey("plug1");
    ASSERT_NE(started, nullptr);
    FakeWebContent& page = BrowserStage::pageOf(*started->meRootBrwWnd->meBrwView);
    page.simulateStart();
    // The failure is reported for the address that was last requested, after the load has begun.
    page.simulateFail("no such file", page.loads().back().url);
    EXPECT_EQ(widgets().aboveWindowContainer(), &stage->mainContainer()) << "not after a failure";

    run(root(), "uexWidget.startWidget?plug1&2&first&one");
    EXPECT_EQ(page.loads().size(), 2u) << "loaded again";
    ASSERT_TRUE(page.completeLoad());
    EXPECT_EQ(widgets().aboveWindowContainer(), started);
    EXPECT_EQ(lastStatement(page), kStateChangeToFront);
}

// The tool bar follows the same rule as startWidget: a second tap during the load asks for nothing
// new and does not bring the container forward early.
TEST_F(WidgetStart, TheSpaceWidgetTappedTwiceWhileLoadingComesToTheFrontOnceLoaded) {
    EBrowserToolBar& toolBar = *stage->controller->meBrwMainFrm->meBrwToolBar;
    toolBar.LoadSpace();
    toolBar.LoadSpace();
    EBrowserView* space = rootViewOf("space1");
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(widgets().aboveWindowContainer(), &stage->mainContainer()) << "not before its load";
    FakeWebContent& page = BrowserStage::pageOf(*space);
    EXPECT_EQ(page.loads().size(), 1u);
    ASSERT_TRUE(page.completeLoad());
    EXPECT_EQ(widgets().aboveWindowContainer(), widgets().brwWndContainerForKey("space1"));
    EXPECT_EQ(lastStatement(page), kStateChangeToFront);
}

// inst1 is the widget that the main widget was refused with answer 2; the same command from the
// space widget is answered 0.
TEST_F(WidgetStart, OnlyTheSpaceWidgetStartsInstalledWidgets) {
    ASSERT_TRUE(manager().spaceWidget());
    ASSERT_TRUE(stage->controller->meBrwMainFrm->meBrwToolBar);
    stage->controller->meBrwMainFrm->meBrwToolBar->LoadSpace();
    EBrowserView* space = rootViewOf("space1");
    ASSERT_NE(space, nullptr);
    ASSERT_TRUE(BrowserStage::pageOf(*space).completeLoad());

    // The last two fields are empty but present, which is enough: 'inst1&0&&' has four fields,
    // while 'plug1&0&f' has three and is answered 1.
    run(*space, "uexWidget.startWidget?inst1&0&&");
    EXPECT_EQ(lastStatement(BrowserStage::pageOf(*space)), intCallback(kStart, 2, 0));
    EBrowserWindowContainer* started = widgets().brwWndContainerForKey("inst1");
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->mwWgt->wgtType, F_WWIDGET_INSTALLED);
    // The opener is the container whose page gave the command, not the main one.
    EXPECT_EQ(started->openerContainer(), widgets().brwWndContainerForKey("space1"));
}

using WidgetFinish = testing::WidgetPluginTest;

TEST_F(WidgetFinish, TheResultReachesTheStarterAndTheStarterComesBack) {
    // The last argument holds the fields after the widget's name: animation, function and
    // information.
    EBrowserView* plugin = startShown(root(), "plug1", "0&onDone&hello");
    ASSERT_NE(plugin, nullptr);
    clearAll();

    run(*plugin, "uexWidget.finishWidget?it's ok");
    // The result comes first and the change to the front second, so the starter's function runs
    // before its page is told that it is visible again. The function gets only the text, without
    // the two numbers that the cb functions receive, and the apostrophe has to be escaped or it
    // would end the script string early.
    EXPECT_EQ(rootPage().statements(),
              (std::vector<std::string>{
                  "if(onDone!=null){onDone('" + escapeScriptString("it's ok") + "');}",
                  kStateChangeToFront}));
    EXPECT_EQ(widgets().brwWndContainerForKey("plug1"), nullptr);
    EXPECT_EQ(widgets().aboveWindowContainer(), &stage->mainContainer());
    EXPECT_EQ(widgets().subviews().size(), 1u) << "taken out of the view tree";
    EXPECT_FALSE(stage->controller->meBrwMainFrm->meBrwToolBar->isHidden());
    // Only the main widget asks before it finishes.
    EXPECT_EQ(test.dialogs.count(), 0u);
}

TEST_F(WidgetFinish, WithoutResultOrFunctionTheContainerStillGoes) {
    for (const char* command : {"finishWidget?", "finishWidget?done"}) {
        // Each round leaves out one half: first a function with an empty result, then a result
        // with no function to take it. In both cases the starter hears only that it is in front
        // again.
        const std::string rest = command == std::string("finishWidget?") ? "0&onDone&" : "0&&";
        EBrowserView* plugin = startShown(root(), "plug1", rest);
        ASSERT_NE(plugin, nullptr);
        clearAll();
        run(*plugin, std::string("uexWidget.") + command);
        EXPECT_EQ(widgets().brwWndContainerForKey("plug1"), nullptr) << command;
        EXPECT_EQ(rootPage().statements(), (std::vector<std::string>{kStateChangeToFront}))
            << command;
        // Work posted by the finished container runs now, before the next round starts plug1 under
        // the same key.
        test.mainLoop.runPosted();
    }
}

TEST_F(WidgetFinish, WithoutAnyArgumentTheWidgetIsFinishedWithoutResult) {
    EBrowserView* plugin = startShown(root(), "plug1", "0&onDone&");
    ASSERT_NE(plugin, nullptr);
    clearAll();
    run(*plugin, "uexWidget.finishWidget");
    EXPECT_EQ(widgets().brwWndContainerForKey("plug1"), nullptr);
    EXPECT_EQ(rootPage().statements(), (std::vector<std::string>{kStateChangeToFront}));

    // From the main widget it asks to leave, as with a result.
    run(root(), "uexWidget.finishWidget");
    // The count covers the whole test, so it also shows that the plug-in widget finished without
    // asking.
    EXPECT_EQ(test.dialogs.count(), 1u);
}

// Finishing must cut the pages off at once, because the view can still be reached afterwards, by a
// late load event or by a command already taken from its page.
TEST_F(WidgetFinish, AFinishedWidgetsPagesStopAtOnceAndReachNothing) {
    EBrowserToolBar& toolBar = *stage->controller->meBrwMainFrm->meBrwToolBar;
    toolBar.LoadSpace();
    EBrowserView* space = rootViewOf("space1");
    ASSERT_NE(space, nullptr);
    FakeWebContent& spacePage = BrowserStage::pageOf(*space);
    ASSERT_TRUE(spacePage.completeLoad());

    run(*space, "uexWidget.finishWidget?");
    EXPECT_EQ(widgets().aboveWindowContainer(), &stage->mainContainer());
    // With no client the page has nobody to report to, which is why the finish simulated next
    // changes nothing.
    EXPECT_EQ(spacePage.client(), nullptr) << "its pages stopped with it";
    // A load of its page that was under way does not bring it back.
    spacePage.simulateFinish();
    EXPECT_EQ(widgets().aboveWindowContainer(), &stage->mainContainer());
    EXPECT_EQ(widgets().subviews().size(), 1u);
    // A command of its page taken in the same drain starts a widget, but the finished
    // container is not recorded as that widget's opener.
    run(*space, "uexWidget.startWidget?inst1&0&onDone&i");
    EBrowserWindowContainer* started = widgets().brwWndContainerForKey("inst1");
    ASSERT_NE(started, nullptr);
    // The start itself still works, since the view belongs to the space widget. Its opener is
    // null, so inst1 has no container to return a result to.
    EXPECT_EQ(started->openerContainer(), nullptr);
}

TEST_F(WidgetFinish, TheMainWidgetAsksToLeaveTheApplication) {
    const std::string temporary = test.home() + "/tmp";
    testing::writeTextFile(temporary + "/a.txt", "a");
    testing::writeTextFile(temporary + "/folder/b.txt", "b");
    // The link leads from the temporary folder to the documents. Emptying the folder must remove
    // the link itself; following it would delete the installed widgets checked at the end.
    ASSERT_EQ(symlink(documents().c_str(), (temporary + "/link").c_str()), 0);

    run(root(), "uexWidget.finishWidget?x");
    ASSERT_EQ(test.dialogs.count(), 1u);
    const auto& alert = test.dialogs.newest()->alert;
    EXPECT_EQ(alert.title, "退出提示");
    EXPECT_EQ(alert.message, "确定要退出应用吗？");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"退出", "取消"}));
    // Answers are indexes into the button list above: 1 is the second button, which stays in the
    // application, and 0 is the first, which leaves.
    ASSERT_TRUE(test.dialogs.answer(1));
    EXPECT_TRUE(appControl.quitStatuses().empty());
    // Nothing is deleted until leaving is confirmed.
    EXPECT_TRUE(testing::pathExists(temporary + "/a.txt"));
    EXPECT_EQ(widgets().brwWndContainerCount(), 1u);

    run(root(), "uexWidget.finishWidget?x");
    ASSERT_TRUE(test.dialogs.answer(0));
    EXPECT_EQ(appControl.quitStatuses(), (std::vector<int>{0}));
    EXPECT_TRUE(testing::pathExists(temporary)) << "the folder itself stays";
    EXPECT_FALSE(testing::pathExists(temporary + "/a.txt"));
    EXPECT_FALSE(testing::pathExists(temporary + "/folder"));
    EXPECT_FALSE(testing::pathExists(temporary + "/link"));
    EXPECT_TRUE(testing::pathExists(documents() + "/widgets/inst1/config.xml"))
        << "a link is removed, never followed";
}

using WidgetRemoval = testing::WidgetPluginTest;

TEST_F(WidgetRemoval, FollowsThePermissionRule) {
    struct Case {
        const char* caller;  // main, space, inst1 or plug1
        const char* target;
        int answer;
        bool removed;
    };
    // The main and space widgets may remove any installed widget, an installed widget only itself,
    // and a plug-in widget none of them. A target that does not exist is answered 1, the same as a
    // refusal, so the caller cannot tell the two apart.
    const Case cases[] = {
        {"main", "inst1", 0, true},       {"main", "ghost", 1, false},
        {"space", "inst2", 0, true},      {"inst1", "inst2", 1, false},
        {"inst1", "inst1", 0, true},      {"plug1", "inst2", 1, false},
        {"inst2", "ghost2", 1, false},    {"inst2", "inst2", 0, true},
        {"main", "../widgets", 1, false},
    };
    for (const Case& c : cases) {
        // Rows that succeed delete a folder, so both are written again before each row.
        for (const char* appId : {"inst1", "inst2"}) {
            testing::writeTextFile(documents() + "/widgets/" + appId + "/config.xml",
                                   testing::widgetConfig(appId));
        }
        const std::string caller = c.caller;
        // Names other than main, space and plug1 are looked up as installed widgets, which covers
        // inst1 and inst2.
        std::shared_ptr<WWidget> widget =
            caller == "main"    ? manager().mainWidget()
            : caller == "space" ? manager().spaceWidget()
            : caller == "plug1" ? manager().wgtPluginDataByAppId("plug1", *manager().mainWidget())
                                : manager().wgtDataByAppId(caller);
        ASSERT_TRUE(widget) << caller;
        // Each row has a view of its own, so the statement read below cannot be left over from an
        // earlier row.
        auto view = looseView(widget);
        FakeWebContent& page = BrowserStage::pageOf(*view);
        run(*view, std::string("uexWidget.removeWidget?") + c.target);
        EXPECT_EQ(lastStatement(page), intCallback(kRemove, 2, c.answer))
            << c.caller << " removes " << c.target;
        // Only inst1 and inst2 have a folder to look for; the ghost names and '../widgets' are
        // judged by their answer alone.
        if (std::string(c.target).starts_with("inst")) {
            EXPECT_EQ(!testing::pathExists(documents() + "/widgets/" + c.target), c.removed)
                << c.caller << " removes " << c.target;
        }
    }
    // Seen from inside the widgets folder, '../widgets' is that folder itself, so accepting it as
    // a name would have deleted all installed widgets at once.
    EXPECT_TRUE(testing::pathExists(documents() + "/widgets")) << "never left its folder";
}

using WidgetSpaceInfo = testing::WidgetPluginTest;

TEST_F(WidgetSpaceInfo, OnlyTheMainWidgetPassesDetailsToItsSpaceWidget) {
    EBrowserView* plugin = startShown(root(), "plug1");
    ASSERT_NE(plugin, nullptr);
    // The command is dropped without an answer or a container, although its three arguments are
    // complete.
    run(*plugin, "uexWidget.setMySpaceInfo?4&fromPlugin&p");
    EXPECT_EQ(widgets().brwWndContainerForKey("space1"), nullptr);

    // The details need a container to live on, so one is made for the space widget before it has
    // ever been opened. It stays out of the view tree and its page is not loaded. Animation 2 is
    // PushFromRight.
    run(root(), "uexWidget.setMySpaceInfo?2&onSpace&info");
    EBrowserWindowContainer* space = widgets().brwWndContainerForKey("space1");
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->superview(), nullptr) << "not shown";
    EXPECT_TRUE(BrowserStage::pageOf(*space->meRootBrwWnd->meBrwView).loads().empty());
    EXPECT_EQ(space->startTransition(), WindowTransition::PushFromRight);
    EXPECT_EQ(space->openerForRet(), "onSpace");
    EXPECT_EQ(space->openerInfo(), "info");

    // Empty texts keep the animation and the function; the information is always taken.
    run(root(), "uexWidget.setMySpaceInfo?&&");
    // The second call changes the existing container instead of making another.
    EXPECT_EQ(widgets().brwWndContainerForKey("space1"), space);
    EXPECT_EQ(space->startTransition(), WindowTransition::PushFromRight);
    EXPECT_EQ(space->openerForRet(), "onSpace");
    // An empty information text replaces 'info', whereas the empty animation and function left the
    // old values alone.
    EXPECT_EQ(space->openerInfo(), "");
}

// The incomplete commands run first, because the complete one at the end makes the container whose
// absence they are checked by.
TEST_F(WidgetSpaceInfo, WithoutAllThreeArgumentsNothingHappens) {
    for (const char* command : {"setMySpaceInfo", "setMySpaceInfo?2", "setMySpaceInfo?2&f"}) {
        run(root(), std::string("uexWidget.") + command);
        EXPECT_EQ(widgets().brwWndContainerForKey("space1"), nullptr) << command;
    }
    // An animation id that is not a number reads as 0, no transition.
    run(root(), "uexWidget.setMySpaceInfo?x&f&i");
    ASSERT_NE(widgets().brwWndContainerForKey("space1"), nullptr);
    EXPECT_EQ(widgets().brwWndContainerForKey("space1")->startTransition(), WindowTransition::None);
}

// There is no answer at all here, not even through an error function, so a script must not wait
// for one.
TEST_F(WidgetSpaceInfo, GetOpenerInfoWithoutInformationSaysNothing) {
    run(root(), "uexWidget.getOpenerInfo");
    EXPECT_TRUE(rootPage().statements().empty());
}

using WidgetLoadApp = testing::WidgetPluginTest;

TEST_F(WidgetLoadApp, OpensAddressesWithTheSystemOrReportsTheMissingOne) {
    // Addresses of other schemes, such as ftp, count as ones the system cannot open.
    test.mainLoop.setOpenableSchemes({"tel", "http"});
    run(root(), "uexWidget.loadApp?&&");
    EXPECT_EQ(lastStatement(rootPage()),
              "if(uexTessera.cbError!=null){uexTessera.cbError(0,1220501,'参数错误');}");
    run(root(), "uexWidget.loadApp");
    // The third field is an address to fall back on. It cannot be opened either, so this command
    // reports as well; with the two before it that makes three statements.
    run(root(), "uexWidget.loadApp?&&ftp://host/");
    EXPECT_EQ(rootPage().statements().size(), 3u);
    EXPECT_TRUE(test.mainLoop.openedUrls().empty());

    // The first field is empty, so the address in the third field is opened.
    run(root(), "uexWidget.loadApp?&x&http://example.org/a");
    run(root(), "uexWidget.loadApp?tel:123&x&http://example.org/b");
    // The fallback serves an empty first field only. 'nothing:1' is given but cannot be opened,
    // and then neither address is opened and nothing is reported.
    run(root(), "uexWidget.loadApp?nothing:1&x&http://example.org/c");
    EXPECT_EQ(test.mainLoop.openedUrls(),
              (std::vector<std::string>{"http://example.org/a", "tel:123"}));
    EXPECT_EQ(rootPage().statements().size(), 3u) << "no further report";
}

using WidgetPushInfo = testing::WidgetPluginTest;

TEST_F(WidgetPushInfo, ReadsTheStoredPushData) {
    // With nothing stored the page still gets an answer: the literal text '(null)', which a script
    // has to tell apart from real data.
    run(root(), "uexWidget.getPushInfo");
    EXPECT_EQ(lastStatement(rootPage()),
              "if(uexWidget.cbGetPushInfo!=null){uexWidget.cbGetPushInfo(0,0,'(null)');}");
    ASSERT_TRUE(test.defaults->setValue("pushData", "plain 'text'"));
    testing::ConsoleCapture console;
    run(root(), "uexWidget.getPushInfo");
    EXPECT_FALSE(console.contains("plain")) << "the payload never reaches the console";
    EXPECT_EQ(lastStatement(rootPage()),
              textCallback("uexWidget.cbGetPushInfo", 0, "plain 'text'"));
    // A stored object is handed over as compact JSON text, while a stored string goes out as it
    // is, without JSON quotes.
    ASSERT_TRUE(test.defaults->setValue("pushData", nlohmann::json{{"aps", {{"alert", "hi"}}}}));
    run(root(), "uexWidget.getPushInfo");
    EXPECT_EQ(lastStatement(rootPage()),
              textCallback("uexWidget.cbGetPushInfo", 0, R"({"aps":{"alert":"hi"}})"));
}

// The status is judged first: no reply, or a status other than 200, gives 2 whatever else the
// reply holds. With status 200 the number of entries decides: the status alone means 1, and any
// further entry means 0, even an empty 'reply'.
TEST(WidgetUpdateResult, CountsTheReplyEntries) {
    struct Case {
        std::optional<nlohmann::json> reply;
        const char* answer;
    };
    // A brace list of pairs that begin with a string becomes a JSON object. The entries
    // updateFileName, updateFileUrl, fileSize and version turn into name, url, size and version;
    // those the reply lacks are left out, so a reply with only fileSize '7' gives result 0 and
    // size.
    const Case cases[] = {
        {std::nullopt, R"({"result":2})"},
        {nlohmann::json{{"statusCode", 200}}, R"({"result":1})"},
        {nlohmann::json{{"statusCode", 404}}, R"({"result":2})"},
        {nlohmann::json{{"statusCode", 500}, {"updateFileName", "a"}}, R"({"result":2})"},
        {nlohmann::json{{"statusCode", 200}, {"reply", ""}}, R"({"result":0})"},
        {nlohmann::json{{"statusCode", 200},
                        {"updateFileName", "w.zip"},
                        {"updateFileUrl", "http://h/w.zip"},
                        {"fileSize", "12"},
                        {"version", "2.0"},
                        {"reply", ""}},
         R"({"result":0,"name":"w.zip","url":"http://h/w.zip","size":"12","version":"2.0"})"},
        {nlohmann::json{{"statusCode", 200}, {"fileSize", "7"}}, R"({"result":0,"size":"7"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EUExWidget::updateResultJson(c.reply), c.answer)
            << (c.reply ? c.reply->dump() : "no reply");
    }
}

}  // namespace
}  // namespace tessera
