/*
 * Tests a browser view by playing the web engine: a test sets the fake page's address, simulates
 * start, commit, finish or failure, and reads back the statements the view sent. The address
 * decides whether the page may use the bridge, the commit is the point where plug-ins and tokens
 * change over, and the finish brings the load event. Later tests cover observers, waiting for
 * script results, and the order in which view, plug-ins and page are taken apart.
 */
#include "browser/EBrowserView.h"
#include "util/BUtility.h"
#include "widget/BridgeScriptCipher.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "RecordingPlugin.h"
#include "TestFiles.h"
#include "bridge/BridgeScript.h"
#include "bridge/CBrowserWindow.h"
#include "bridge/EUExManager.h"
#include "doubles/TestPlatform.h"

namespace tessera {
namespace {

using testing::FakeWebContent;

// What a main page hears when it has no bridge script of ours.
constexpr const char* kGuardedOnload =
    "if(typeof window.uexOnload==='function'){window.uexOnload(0);}";

// Views are locals of the tests, so they are destroyed before the platform doubles and the log
// held here.
class BrowserView : public ::testing::Test {
  protected:
    // The view shows a page of the application's home: it may use the bridge.
    std::unique_ptr<EBrowserView> makeView(int type, const std::string& name = "root") {
        // The last argument is null, so the view gets its page from the platform double, where it
        // is then the newest content. Tests fetch it with webContents.last() right after this
        // call.
        auto view = std::make_unique<EBrowserView>(Rect{0, 0, 320, 480}, nullptr, nullptr, nullptr,
                                                   name, type, nullptr);
        // Only the address is set; no load is recorded, so tests that count loads start from zero.
        test.webContents.last()->setCurrentUrl("file://" + test.home() + "/index.html");
        return view;
    }

    testing::TestPlatform test;
    std::shared_ptr<testing::PluginLog> log = std::make_shared<testing::PluginLog>();
};

// The delegate and the registry each hold a pointer back to the view, and both must name this very
// view. No flag is set before the first load event.
TEST_F(BrowserView, IsTheClientOfItsPageAndOwnsDelegateAndRegistry) {
    auto view = makeView(F_EBRW_VIEW_TYPE_MAIN);
    FakeWebContent& page = *test.webContents.last();
    EXPECT_NE(page.client(), nullptr);
    ASSERT_NE(view->mcBrwWnd, nullptr);
    EXPECT_EQ(view->mcBrwWnd->meBrwView, view.get());
    ASSERT_NE(view->meUExManager, nullptr);
    EXPECT_EQ(view->meUExManager->eBrwView, view.get());
    EXPECT_EQ(view->mFlag, 0);
    EXPECT_EQ(view->muexObjName, "root");
}

// The order matters to the page: its load handler may use the bridge, so the script has to be
// evaluated before the event. With a bridge script the event is called directly, without the
// typeof guard that a page without one gets.
TEST_F(BrowserView, AFinishedMainPageGetsTheBridgeFirstAndThenItsLoadEvent) {
    ScopedBridgeScriptOverride script(std::string("var uex={queue:{commands:[]}};"));
    auto view = makeView(F_EBRW_VIEW_TYPE_MAIN);
    FakeWebContent& page = *test.webContents.last();

    page.simulateFinish();

    EXPECT_EQ(page.statements(),
              (std::vector<std::string>{"var uex={queue:{commands:[]}};", "window.uexOnload(0)"}));
    EXPECT_TRUE(view->mFlag & F_EBRW_VIEW_FLAG_LOAD_FINISHED);
}

TEST_F(BrowserView, OnlyMainViewsTellTheirOwnPageThatItLoaded) {
    ScopedBridgeScriptOverride script(std::string("bridge();"));
    for (int type : {F_EBRW_VIEW_TYPE_SLIBING_TOP, F_EBRW_VIEW_TYPE_SLIBING_BOTTOM,
                     F_EBRW_VIEW_TYPE_POPOVER}) {
        // Each turn makes a new view and drops it at the end, so last() is always the page of the
        // type under test.
        auto view = makeView(type, "");
        FakeWebContent& page = *test.webContents.last();
        page.simulateFinish();
        EXPECT_EQ(page.statements(), (std::vector<std::string>{"bridge();"})) << type;
    }
}

// The load event does not depend on the bridge. It is sent with a guard here, because calling
// window.uexOnload where the page defines no such function would throw.
TEST_F(BrowserView, WithoutABridgeScriptNothingIsInjected) {
    ScopedBridgeScriptOverride missing(std::nullopt);
    auto view = makeView(F_EBRW_VIEW_TYPE_MAIN);
    FakeWebContent& page = *test.webContents.last();
    page.simulateFinish();
    EXPECT_EQ(page.statements(), (std::vector<std::string>{kGuardedOnload}));
}

// The right to the bridge belongs to the page shown, not to the view: the same view refuses it for
// an http address and grants it, with a 32-character token, once a page of the home folder starts.
TEST_F(BrowserView, APageOutsideTheApplicationGetsNoBridgeAndNoToken) {
    ScopedBridgeScriptOverride script(std::string("bridge();"));
    auto view = makeView(F_EBRW_VIEW_TYPE_MAIN);
    FakeWebContent& page = *test.webContents.last();
    page.setCurrentUrl("http://127.0.0.1:1/page.html");
    page.simulateStart();
    page.simulateFinish();
    EXPECT_EQ(page.statements(), (std::vector<std::string>{kGuardedOnload}));
    EXPECT_TRUE(page.pageToken().empty());
    EXPECT_FALSE(view->pageMayUseBridge());

    page.setCurrentUrl("file://" + test.home() + "/back.html");
    page.simulateStart();
    page.simulateFinish();
    EXPECT_EQ(page.pageToken().size(), 32u);
    EXPECT_EQ(page.statements().back(), "window.uexOnload(0)");
}

// The answer for a file page is kept while that page is shown, and judged afresh at every
// commit: a reload of the same address reads whatever file the address names by then.
TEST_F(BrowserView, AFilePageIsJudgedAgainWhenItCommitsAgain) {
    ScopedBridgeScriptOverride script(std::string("bridge();"));
    test.webContents.setRunsDocumentStartScripts(true);
    auto view = makeView(F_EBRW_VIEW_TYPE_MAIN);
    FakeWebContent& page = *test.webContents.last();
    const std::filesystem::path inHome = std::filesystem::path(test.home()) / "page.html";
    testing::TempDir elsewhere;
    const std::filesystem::path outside = std::filesystem::path(elsewhere.path()) / "page.html";
    testing::writeFile(inHome.string(), "<p>home</p>");
    testing::writeFile(outside.string(), "<p>elsewhere</p>");
    page.setCurrentUrl("file://" + inHome.string());
    page.simulateCommit();
    EXPECT_TRUE(view->pageMayUseBridge());
    // Asked a second time so that the answer kept from the first call is checked too.
    EXPECT_TRUE(view->pageMayUseBridge());

    // The address stays the same, but the file behind it is now a link to one outside the home
    // folder. Only judging again at the commit can notice this; an answer kept by address would
    // still say yes.
    std::filesystem::remove(inHome);
    std::filesystem::create_symlink(outside, inHome);
    page.simulateCommit();
    EXPECT_FALSE(view->pageMayUseBridge());
}

TEST_F(BrowserView, TheBridgeScriptComesFromTheBundle) {
    auto view = makeView(F_EBRW_VIEW_TYPE_MAIN);
    FakeWebContent& page = *test.webContents.last();

    // The missing script is not remembered as missing: the first finish sends only the guarded
    // event, and the second finds the file written in between.
    page.simulateFinish();  // no uex/uex.js in the bundle yet
    // The bundle stores the script encrypted, as tessera pack writes it.
    test.writeBundleFile("uex/plain.js", "window.uex = {};\n");
    // The script is stored encrypted but must reach the page as the plain text, down to its final
    // line break.
    ASSERT_TRUE(
        encryptBridgeScriptFile(test.bundle() + "/uex/plain.js", test.bundle() + "/uex/uex.js"));
    page.simulateFinish();

    EXPECT_EQ(page.statements(), (std::vector<std::string>{kGuardedOnload, "window.uex = {};\n",
                                                           "window.uexOnload(0)"}));
}

// Until the new page commits, the old one is still shown and may still issue commands.
TEST_F(BrowserView, ThePluginsOfTheOldPageAreCleanedWhenTheNewPageCommits) {
    auto view = makeView(F_EBRW_VIEW_TYPE_MAIN);
    FakeWebContent& page = *test.webContents.last();
    // Two plug-ins with different names and types are installed because a commit does not clean
    // them all: uexFileMgr is cleaned, uexWidget is left alone.
    testing::installRecordingPlugin(*view, "uexFileMgr", 9, log);
    testing::installRecordingPlugin(*view, "uexWidget", 23, log);
    page.simulateFinish();
    ASSERT_TRUE(view->mFlag & F_EBRW_VIEW_FLAG_LOAD_FINISHED);

    // The start is sent by itself, without a commit, to show the two steps apart: the finished
    // flag falls at the start, while cleaning waits for the commit.
    page.client()->didStartLoad();
    EXPECT_FALSE(view->mFlag & F_EBRW_VIEW_FLAG_LOAD_FINISHED);
    EXPECT_TRUE(log->cleaned.empty());

    page.simulateCommit();
    EXPECT_EQ(log->cleaned, (std::vector<std::string>{"uexFileMgr"}));
}

// Where the page view runs scripts at document start, each page that starts gets the
// bridge there with a token of its own; the page that commits is answered under that
// token from its first command on, and the next page gets a fresh one. A page that is not
// the application's is given nothing it could use.
TEST_F(BrowserView, APageGetsTheBridgeAtItsDocumentStartBoundToItsOwnToken) {
    ScopedBridgeScriptOverride script(std::string("bridge();"));
    // This has to be set before the view is made, since the script is read below before any load
    // has begun.
    test.webContents.setRunsDocumentStartScripts(true);
    auto view = makeView(F_EBRW_VIEW_TYPE_MAIN);
    FakeWebContent& page = *test.webContents.last();
    testing::installRecordingPlugin(*view, "uexTest", 9, log);
    // Returns the 32 characters after the marker, or an empty string when the script carries no
    // token, which the size checks then catch.
    auto tokenIn = [](const std::string& script) {
        const std::string marker = "'__uexPageToken',{value:\"";
        size_t at = script.find(marker);
        return at == std::string::npos ? std::string() : script.substr(at + marker.size(), 32);
    };
    const std::string first = page.documentStartScript();
    EXPECT_NE(first.find("bridge();"), std::string::npos);
    EXPECT_NE(first.find("\"file://" + test.home() + "/\""), std::string::npos) << first;
    const std::string token = tokenIn(first);
    ASSERT_EQ(token.size(), 32u) << first;

    page.client()->didStartLoad();
    // The commit makes the token in the prepared script the accepted one, and a script with a new
    // token is prepared for the page after it.
    page.simulateCommit();
    // Before the load event, the page's command runs; one under another token does not.
    page.postCommand("uex://uexTest.run?early", token);
    // This has the length of a real token but not its value, so the command must be dropped.
    page.postCommand("uex://uexTest.run?foreign", std::string(32, 'a'));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.run(early)"}));
    const std::string next = tokenIn(page.documentStartScript());
    EXPECT_EQ(next.size(), 32u);
    EXPECT_NE(next, token);

    // Another origin's page commits: the token its document was given is never accepted.
    page.client()->didStartLoad();
    page.setCurrentUrl("https://elsewhere.example/");
    page.simulateCommit();
    // "next" was in the script prepared for this document, yet it is refused because the page that
    // committed lies outside the application.
    page.postCommand("uex://uexTest.run?elsewhere", next);
    page.simulateFinish();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexTest.run(early)"}));
    EXPECT_EQ(page.statementsContaining({"bridge();"}), std::vector<std::string>{});
}

// Writes each load event it hears into a log shared with the page's statements.
class RecordingObserver final : public BrowserViewObserver {
  public:
    // The log is held by reference, so it must outlive the observer; the test declares it before
    // both observers.
    RecordingObserver(std::string tag, std::vector<std::string>& log)
        : tag_(std::move(tag)), log_(log) {}
    void browserViewDidStartLoad(EBrowserView&) override { log_.push_back(tag_ + " start"); }
    void browserViewDidFinishLoad(EBrowserView& view) override {
        // An observer told before the view had set its finished flag would write "early", so the
        // expected list also proves that the view does its own part first. The failure event below
        // is checked the same way.
        log_.push_back(tag_ + (view.mFlag & F_EBRW_VIEW_FLAG_LOAD_FINISHED ? " finish" : " early"));
    }
    void browserViewDidFailLoad(EBrowserView& view) override {
        log_.push_back(tag_ + (view.lastLoadFailed() ? " fail" : " early"));
    }

  private:
    std::string tag_;
    std::vector<std::string>& log_;
};

TEST_F(BrowserView, ObserversHearLoadEventsInTheirOrderAfterTheViewsOwnPart) {
    ScopedBridgeScriptOverride script(std::string("bridge();"));
    auto view = makeView(F_EBRW_VIEW_TYPE_MAIN);
    FakeWebContent& page = *test.webContents.last();
    std::vector<std::string> log;
    // The page's statements go into the same list as the observers' entries, which makes their
    // order comparable. Returning no value means the statement has no result.
    page.setScriptHandler([&](const std::string& statement) -> std::optional<std::string> {
        log.push_back(statement);
        return std::nullopt;
    });
    RecordingObserver first("first", log);
    RecordingObserver second("second", log);
    view->addObserver(first);
    view->addObserver(second);
    // If this were listed twice, each event would show "first" twice, and the single removal below
    // might leave one entry behind.
    view->addObserver(first);  // listed once

    page.simulateStart();
    page.simulateFinish();
    page.simulateFail("offline", "http://example.com/");
    view->removeObserver(first);
    page.simulateStart();

    EXPECT_EQ(log, (std::vector<std::string>{"first start", "second start", "bridge();",
                                             "window.uexOnload(0)", "first finish", "second finish",
                                             "first fail", "second fail", "second start"}));
}

// Both kinds of load reach the page in the order asked. Completing the newest one makes its base
// address the view's address, so a page made from text is known by its base.
TEST_F(BrowserView, LoadsAndAddressGoToThePage) {
    auto view = makeView(F_EBRW_VIEW_TYPE_MAIN);
    FakeWebContent& page = *test.webContents.last();

    view->loadWithUrl("file:///app/widget/index.html");
    view->loadWithData("<p>hi</p>", "file:///app/widget/");
    ASSERT_EQ(page.loads().size(), 2u);
    EXPECT_EQ(page.loads()[0].kind, FakeWebContent::Load::Kind::Url);
    EXPECT_EQ(page.loads()[0].url, "file:///app/widget/index.html");
    EXPECT_EQ(page.loads()[1].kind, FakeWebContent::Load::Kind::Html);
    EXPECT_EQ(page.loads()[1].html, "<p>hi</p>");
    EXPECT_EQ(page.loads()[1].url, "file:///app/widget/");

    EXPECT_TRUE(page.completeLoad());
    EXPECT_EQ(view->curUrl(), "file:///app/widget/");
}

// A plain statement is sent without waiting; asking for a string waits for the page. A script
// without a result gives an empty string, so the caller cannot tell it from an empty result.
TEST_F(BrowserView, EvaluationIsOrderedAndOnlyResultsAreWaitedFor) {
    auto view = makeView(F_EBRW_VIEW_TYPE_MAIN);
    FakeWebContent& page = *test.webContents.last();
    page.setResult("uexWindow.didShowKeyboard", "1");

    view->evaluateScript("a();");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("uexWindow.didShowKeyboard"), "1");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("unknown"), "");

    ASSERT_EQ(page.evaluations().size(), 3u);
    EXPECT_FALSE(page.evaluations()[0].waited);
    EXPECT_TRUE(page.evaluations()[1].waited);
}

TEST_F(BrowserView, CleanStopsLoadingAndDetachesTheDelegate) {
    auto view = makeView(F_EBRW_VIEW_TYPE_MAIN);
    FakeWebContent& page = *test.webContents.last();
    auto& plugin = testing::installRecordingPlugin(*view, "uexLog", 24, log);
    (void)plugin;
    // The command is queued before the clean, so it would be at hand if the view still listened to
    // its page.
    page.queueCommand("uex://uexLog.run");

    view->clean();

    EXPECT_EQ(page.stopCount(), 1);
    EXPECT_EQ(page.client(), nullptr);
    // With no client left, nobody takes the command address for a command: the navigation is
    // simply allowed and the plug-in is not called.
    EXPECT_TRUE(page.requestNavigation("uex://uexLog.run", NavigationType::Other));
    page.simulateStart();
    EXPECT_TRUE(log->calls.empty());
    // Cleaning the view does not clean its plug-ins.
    EXPECT_TRUE(log->cleaned.empty());
}

// Sends a statement while the view is being destroyed, as plug-ins that stop work in
// their destructors do.
class FarewellPlugin final : public EUExBase {
  public:
    explicit FarewellPlugin(EBrowserView& view) : EUExBase(view, MethodTable::none()) {}
    // The destructor body runs while the base part is still whole, so evaluate works here as long
    // as the view and its page still exist. The view must therefore release its registry before
    // its page.
    ~FarewellPlugin() override { evaluate("farewell();"); }
};

TEST_F(BrowserView, PluginsCanStillReachThePageWhileTheViewIsDestroyed) {
    auto view = makeView(F_EBRW_VIEW_TYPE_MAIN);
    FakeWebContent& page = *test.webContents.last();
    view->meUExManager->replacePlugin("uexAudio", std::make_unique<FarewellPlugin>(*view));
    std::vector<std::string> seen;
    // The handler copies statements into a local list because the page, and whatever it recorded,
    // is gone after the reset; the page reference must not be used from then on.
    page.setScriptHandler([&](const std::string& script) -> std::optional<std::string> {
        seen.push_back(script);
        return std::nullopt;
    });

    view.reset();

    EXPECT_EQ(seen, (std::vector<std::string>{"farewell();"}));
    // The view owned its page, so no content is left once the view is destroyed.
    EXPECT_TRUE(test.webContents.contents().empty());
}

TEST_F(BrowserView, UsesTheGivenPageView) {
    auto content = std::make_unique<FakeWebContent>();
    // The plain pointer is taken before the move, since content is empty afterwards while the page
    // itself lives on inside the view.
    FakeWebContent* raw = content.get();
    EBrowserView view(Rect{}, nullptr, nullptr, nullptr, "", F_EBRW_VIEW_TYPE_POPOVER,
                      std::move(content));
    EXPECT_EQ(&view.content(), raw);
    // The platform must not be asked for a page when one is handed in, and the view becomes the
    // client of the given page all the same.
    EXPECT_EQ(test.webContents.contentsCreated(), 0);
    EXPECT_NE(raw->client(), nullptr);
}

}  // namespace
}  // namespace tessera
