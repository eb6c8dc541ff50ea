/*
 * Checks the application delegate on a test platform with fake web pages: the order of the launch,
 * cookies, rotation, lifecycle events and the emptying of the temporary folder. The fixture's
 * launch() gives the delegate a factory for a LaunchProbe, which writes each registration call
 * into the shared list seen. What a launch should find, such as another configuration or a stored
 * id, has to be written before launch(). Where a test needs a loaded page, it completes the load
 * by hand and then reads the scripts the fake page was asked to run.
 */
#include "app/shell/TesseraDelegate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../browser/BrowserTestSupport.h"
#include "app/shell/TesseraPseudoDelegate.h"
#include "bridge/BridgeScript.h"
#include "browser/EBrowserController.h"
#include "platform/WebContent.h"
#include "util/Log.h"
#include "widget/WidgetSQL.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::FakeWebContent;

// Notes how far the launch had come when the installation registration started.
class LaunchProbe final : public WidgetRegistration {
  public:
    LaunchProbe(TesseraDelegate& delegate, testing::FakeWebContentFactory& pages,
                std::vector<std::string>& seen)
        : delegate_(delegate), pages_(pages), seen_(seen) {}
    // The text is put together from what exists at the moment of the call, so another launch order
    // gives another string. The controller is tested before its manager is compared because it may
    // still be null here.
    void tesseraRegist(WWidgetMgr& manager) override {
        seen_.push_back(
            std::string("tesseraRegist") + (delegate_.meBrwCtrler ? " controller" : "") +
            (delegate_.meBrwCtrler && delegate_.meBrwCtrler->mwWgtMgr == &manager ? " manager-given"
                                                                                  : "") +
            (delegate_.window() ? " window" : "") + (pages_.contentsCreated() > 0 ? " pages" : ""));
    }
    void wgtRegist(WWidgetMgr&, WWidget&) override { seen_.push_back("wgtRegist"); }
    void wgtReport(WWidgetMgr&, const std::string&) override { seen_.push_back("wgtReport"); }

  private:
    // The probe holds references only: the delegate, the page factory and the list have to outlive
    // it.
    TesseraDelegate& delegate_;
    testing::FakeWebContentFactory& pages_;
    std::vector<std::string>& seen_;
};

class Delegate : public ::testing::Test {
  protected:
    // This is the smallest bundle used here, one main widget with one page. A test may write
    // config.xml again before it launches, as the orientation test does.
    void SetUp() override {
        test.writeBundleFile("widget/config.xml", testing::widgetConfig("main1"));
        test.writeBundleFile("widget/index.html", "<html>main</html>");
    }

    // The delegate's address is not known while its constructor argument is being made, so the
    // factory captures the fixture and reads launched when it runs. That is why launched is set
    // before the launch call, and why the factory must not run during construction.
    std::unique_ptr<TesseraPseudoDelegate> launch() {
        auto delegate = std::make_unique<TesseraPseudoDelegate>(
            [this] { return std::make_unique<LaunchProbe>(*launched, test.webContents, seen); });
        launched = delegate.get();
        EXPECT_TRUE(delegate->applicationDidFinishLaunchingWithOptions(LaunchOptions{}));
        return delegate;
    }

    // Not owned: it points at the delegate that launch() returned and is valid only as long as the
    // test keeps that one.
    TesseraDelegate* launched = nullptr;
    // Declared before the platform, so the override is in place while the platform is built and
    // ends after the platform is gone.
    ScopedBridgeScriptOverride noBridge{std::nullopt};
    testing::TestPlatform test;
    // Calls in the order they came. The list is part of the fixture, so it outlives the delegate a
    // test holds in a local variable.
    std::vector<std::string> seen;
};

TEST_F(Delegate, AFreshInstallationRegistersBeforeTheWindowIsBuilt) {
    auto delegate = launch();
    ASSERT_FALSE(seen.empty());
    // The text ends without window and pages; had either existed when the registration began, the
    // probe would have added its word.
    EXPECT_EQ(seen[0], "tesseraRegist controller manager-given");
    EXPECT_EQ(seen[1], "wgtRegist") << "the main widget registers as its page loads";

    View* window = delegate->window();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->frame(), (Rect{0, 0, 320, 480}));
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews()[0], delegate->meBrwCtrler->view());
    EXPECT_FALSE(delegate->isSingleTask());
}

// The web engine refuses third-party cookies by default; the application accepts all.
TEST_F(Delegate, ThePagesAcceptAllCookiesFromTheStart) {
    // Read before a delegate exists, to show that construction alone changes the policy, without a
    // launch.
    EXPECT_EQ(test.webContents.cookieAcceptPolicy(), CookieAcceptPolicy::NoThirdParty);
    TesseraPseudoDelegate delegate;
    EXPECT_EQ(test.webContents.cookieAcceptPolicy(), CookieAcceptPolicy::Always);
}

// The window turns with the interface, a quarter either way, and keeps its shape when
// the widget does not allow the orientation.
TEST_F(Delegate, TurningTheDeviceReshapesTheWindowWhenTheInterfaceFollows) {
    // 9 is 8 + 1, so bit 8 is set and bit 2 is clear, which decides the turns below. The file
    // replaces the one from SetUp and has to be there before the launch.
    test.writeBundleFile("widget/config.xml",
                         testing::widgetConfig("main1", "<orientation>9</orientation>"));
    auto delegate = launch();
    ASSERT_TRUE(static_cast<FakeWebContent&>(delegate->meBrwCtrler->frontBrowserView()->content())
                    .completeLoad());
    EXPECT_FALSE(delegate->rotateDevice(QuarterTurn::Right));  // bit 2: not allowed
    EXPECT_EQ(delegate->window()->frame(), (Rect{0, 0, 320, 480}));
    // Back upright (where the interface stayed), then a quarter to the left: landscape
    // with the home button on the right, bit 8.
    EXPECT_FALSE(delegate->rotateDevice(QuarterTurn::Left));
    EXPECT_TRUE(delegate->rotateDevice(QuarterTurn::Left));
    EXPECT_EQ(delegate->meBrwCtrler->interfaceOrientation(), 3);
    // Width and height have changed places, 320 by 480 to 480 by 320, and the origin stays at 0,0.
    EXPECT_EQ(delegate->window()->frame(), (Rect{0, 0, 480, 320}));
}

TEST_F(Delegate, LaterLaunchesDoNotRegisterTheInstallation) {
    {
        // The inner block destroys the database object before the launch, so the delegate finds a
        // stored id and no second user of the database.
        WidgetSQL sql(AppEnvironment::current().documentsPath(), test.bundle());
        sql.Open_database(kWidgetDatabaseName);
        ASSERT_TRUE(sql.storeTesseraId("T1"));
    }
    auto delegate = launch();
    for (const std::string& call : seen) {
        // A search rather than a comparison, because the probe appends words to this call's name.
        // Other calls, such as wgtRegist, may still be in the list.
        EXPECT_EQ(call.find("tesseraRegist"), std::string::npos) << call;
    }
}

TEST_F(Delegate, LifecycleEventsGoToTheFrontPage) {
    auto delegate = launch();
    EBrowserController& controller = *delegate->meBrwCtrler;
    bool started = false;
    // Set before the page loads and the loop advances, so the call cannot be missed whichever of
    // the two brings it.
    delegate->setStartFinishedHandler([&] { started = true; });
    FakeWebContent& mainPage =
        static_cast<FakeWebContent&>(controller.frontBrowserView()->content());
    ASSERT_TRUE(mainPage.completeLoad());
    test.mainLoop.advance(3000);
    EXPECT_TRUE(started);

    // A window opened by the main page is in front now.
    testing::BrowserStage::command(*controller.frontBrowserView(),
                                   "uex://uexWindow.open?w&0&w.html&0&&&0");
    EBrowserView* windowView =
        controller.widgetContainer()->meRootBrwWndContainer->brwWndForKey("w")->meBrwView.get();
    FakeWebContent& windowPage = static_cast<FakeWebContent&>(windowView->content());
    ASSERT_TRUE(windowPage.completeLoad());
    ASSERT_EQ(controller.frontBrowserView(), windowView);
    // Both pages may have run scripts while loading. Clearing them leaves only the lifecycle
    // scripts to compare, and the assertion before this has made sure which page is in front.
    mainPage.clearStatements();
    windowPage.clearStatements();

    delegate->applicationWillResignActive();
    delegate->applicationDidBecomeActive();
    // The order follows the two calls, suspend and then resume. Each script tests for the function
    // first, so a page that defines no such callback raises no error.
    EXPECT_EQ(windowPage.statements(),
              (std::vector<std::string>{
                  "if(typeof uexWidget==='object'&&typeof uexWidget.onSuspend==='function')"
                  "{uexWidget.onSuspend();}",
                  "if(typeof uexWidget==='object'&&typeof uexWidget.onResume==='function')"
                  "{uexWidget.onResume();}"}));
    EXPECT_TRUE(mainPage.statements().empty());

    delegate->applicationWillTerminate();
    // Sent without waiting for the page.
    ASSERT_FALSE(windowPage.evaluations().empty());
    // Only the last entry is compared, since scripts from before may still be in the list. The
    // assertion before it keeps back() from being called on an empty list.
    EXPECT_EQ(windowPage.evaluations().back().script,
              "if(typeof uexWidget==='object'&&typeof uexWidget.onTerminate==='function')"
              "{uexWidget.onTerminate();}");
    EXPECT_FALSE(windowPage.evaluations().back().waited);
}

TEST_F(Delegate, TerminationEmptiesTheTemporaryFolderWithoutFollowingLinks) {
    const fs::path tmp = AppEnvironment::current().temporaryPath();
    const fs::path outside = fs::path(test.home()) / "keep";
    fs::create_directories(outside);
    std::ofstream(outside / "precious.txt") << "keep me";
    fs::create_directories(tmp / "a/b");
    std::ofstream(tmp / "a/b/deep.txt") << "x";
    std::ofstream(tmp / "top.txt") << "y";
    // Both links lead out of the temporary folder. A removal that followed this one would delete
    // precious.txt, which the last check looks for.
    fs::create_directory_symlink(outside, tmp / "link-to-keep");
    fs::create_symlink(outside / "precious.txt", tmp / "link-to-file");

    auto delegate = launch();
    delegate->applicationWillTerminate();

    // The folder itself has to stay; only its contents go.
    EXPECT_TRUE(fs::exists(tmp));
    EXPECT_TRUE(fs::is_empty(tmp));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}

TEST_F(Delegate, ItemsThatCannotBeRemovedAreReportedAndTheRestGoes) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not hold for the superuser";
    }
    const fs::path tmp = AppEnvironment::current().temporaryPath();
    fs::create_directories(tmp / "locked");
    std::ofstream(tmp / "locked/file.txt") << "x";
    std::ofstream(tmp / "free.txt") << "y";
    // Without write permission the folder can still be listed and entered, but removing an entry
    // needs write permission on the folder that holds it. So file.txt stays, and with it the
    // folder.
    fs::permissions(tmp / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Inside a folder, an item that cannot go keeps none of its neighbours.
    fs::create_directories(tmp / "mixed/locked");
    std::ofstream(tmp / "mixed/locked/file.txt") << "x";
    for (const char* name : {"a.txt", "m.txt", "z.txt"}) {
        std::ofstream(tmp / "mixed" / name) << "y";
    }
    // The outer folder stays writable, so its three text files can go although this one cannot.
    // One of their names sorts before locked and two after it, so a removal that gave up at the
    // first failure could leave some behind.
    fs::permissions(tmp / "mixed/locked", fs::perms::owner_read | fs::perms::owner_exec);

    std::vector<std::string> console;
    setConsoleSink([&](std::string_view line) { console.emplace_back(line); });
    int failures = TesseraDelegate::emptyTemporaryFolder(tmp.string());
    // The sink refers to the local list, so it is taken away before an assertion can leave the
    // test.
    setConsoleSink(nullptr);
    // Write permission comes back before the checks, as a failed assertion would return early and
    // leave folders that cannot be cleared away.
    fs::permissions(tmp / "locked", fs::perms::owner_all);
    fs::permissions(tmp / "mixed/locked", fs::perms::owner_all);
    // Each of the two locked folders accounts for at least one failure; the exact count is left
    // open.
    EXPECT_GE(failures, 2);
    EXPECT_FALSE(fs::exists(tmp / "free.txt"));
    for (const char* name : {"a.txt", "m.txt", "z.txt"}) {
        EXPECT_FALSE(fs::exists(tmp / "mixed" / name)) << name;
    }
    ASSERT_FALSE(console.empty());
    EXPECT_TRUE(console[0].starts_with("Failed to delete: ")) << console[0];
}

}  // namespace
}  // namespace tessera
