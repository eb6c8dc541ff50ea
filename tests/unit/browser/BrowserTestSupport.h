#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/BridgeScript.h"
#include "bridge/Command.h"
#include "bridge/EUExManager.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserMainFrame.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWidgetContainer.h"
#include "browser/EBrowserWindow.h"
#include "browser/EBrowserWindowContainer.h"
#include "doubles/TestPlatform.h"
#include "util/BUtility.h"
#include "widget/WWidgetMgr.h"
#include "widget/WidgetRegistration.h"

namespace tessera::testing {

// A config.xml of a widget with a start page index.html.
inline std::string widgetConfig(const std::string& appId, const std::string& extra = "") {
    return "<widget appId=\"" + appId +
           "\" version=\"1.0\" channelCode=\"c\">\n\t<name>W</name>\n\t<content "
           "src=\"index.html\"/>" +
           extra + "</widget>";
}

// Records what the widget manager asks of the platform server.
struct RegistrationLog {
    std::vector<std::string> calls;
};

class RecordingRegistration final : public WidgetRegistration {
  public:
    explicit RecordingRegistration(std::shared_ptr<RegistrationLog> log) : log_(std::move(log)) {}
    void tesseraRegist(WWidgetMgr&) override { log_->calls.push_back("tesseraRegist"); }
    void wgtRegist(WWidgetMgr&, WWidget& widget) override {
        log_->calls.push_back("wgtRegist " + widget.appId.value_or(""));
    }
    void wgtReport(WWidgetMgr&, const std::string& widgetId) override {
        log_->calls.push_back("wgtReport " + widgetId);
    }

  private:
    std::shared_ptr<RegistrationLog> log_;
};

// A running browser on the doubles: a bundle whose main widget is described by the
// config given, a widget manager and a controller whose view has been built. The main
// widget's start page has been asked for, not loaded: tests complete it.
class BrowserStage {
  public:
    explicit BrowserStage(TestPlatform& test, const std::string& mainConfigExtra = "",
                          bool build = true)
        : test_(test) {
        test.writeBundleFile("widget/config.xml", widgetConfig("main1", mainConfigExtra));
        test.writeBundleFile("widget/index.html", "<html>main</html>");
        if (build) {
            this->build();
        }
    }

    void build() {
        manager = std::make_unique<WWidgetMgr>();
        manager->setRegistration(std::make_unique<RecordingRegistration>(registrations));
        controller = std::make_unique<EBrowserController>();
        controller->mwWgtMgr = manager.get();
        controller->loadView();
    }

    EBrowserWidgetContainer& widgets() const { return *controller->widgetContainer(); }
    EBrowserWindowContainer& mainContainer() const { return *widgets().meRootBrwWndContainer; }
    EBrowserWindow& rootWindow() const { return *mainContainer().meRootBrwWnd; }
    EBrowserView& rootView() const { return *rootWindow().meBrwView; }
    static FakeWebContent& pageOf(EBrowserView& view) {
        return static_cast<FakeWebContent&>(view.content());
    }
    FakeWebContent& rootPage() const { return pageOf(rootView()); }

    // Runs a command as if the view's page had sent it.
    static void command(EBrowserView& view, const std::string& url) {
        CommandUrl parsed = CommandUrl::parse(url);
        ASSERT_EQ(parsed.kind, CommandUrl::Kind::Command) << url;
        view.meUExManager->doAction(parsed.command);
    }

    std::string mainIndexUrl() const { return "file://" + test_.bundle() + "/widget/index.html"; }

    std::shared_ptr<RegistrationLog> registrations = std::make_shared<RegistrationLog>();
    std::unique_ptr<WWidgetMgr> manager;
    std::unique_ptr<EBrowserController> controller;

  private:
    TestPlatform& test_;
};

// A stage whose root page has loaded and whose start image has gone, with no statement
// recorded yet; pages get no bridge script. The set-up of the window plug-in's tests.
class LoadedStageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        stage = std::make_unique<BrowserStage>(test);
        ASSERT_TRUE(stage->rootPage().completeLoad());
        test.mainLoop.advance(3000);
        stage->rootPage().clearStatements();
    }

    // Runs a uexWindow method as the view's page calls it ("open?a&b").
    static void run(EBrowserView& view, const std::string& command) {
        BrowserStage::command(view, "uex://uexWindow." + command);
    }
    EBrowserView& root() const { return stage->rootView(); }

    ScopedBridgeScriptOverride noBridge{std::nullopt};
    TestPlatform test;
    std::unique_ptr<BrowserStage> stage;
};

}  // namespace tessera::testing
