#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../browser/BrowserTestSupport.h"
#include "bridge/BridgeScript.h"
#include "doubles/RecordingAppControl.h"
#include "platform/Platform.h"
#include "util/GLibPtr.h"
#include "util/TextCoding.h"

namespace tessera::testing {

inline void writeTextFile(const std::string& path, const std::string& contents) {
    GUniqueString folder(g_path_get_dirname(path.c_str()));
    g_mkdir_with_parents(folder.get(), 0755);
    ASSERT_TRUE(g_file_set_contents(path.c_str(), contents.data(),
                                    static_cast<gssize>(contents.size()), nullptr))
        << path;
}

inline bool pathExists(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

// A running browser whose main widget (main1) carries the plug-in widget plug1, beside the
// installed widgets inst1 and inst2 and the space widget space1. The main widget's start
// page has loaded and the start image is gone; the application control is recorded.
class WidgetPluginTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform services = platform();
        services.appControl = &appControl;
        setPlatform(services);
        test.writeBundleFile("widget/plugin/plug1/config.xml", widgetConfig("plug1"));
        test.writeBundleFile("widget/plugin/plug1/index.html", "<html>plug</html>");
        for (const char* appId : {"inst1", "inst2"}) {
            writeTextFile(documents() + "/widgets/" + appId + "/config.xml", widgetConfig(appId));
            writeTextFile(documents() + "/widgets/" + appId + "/index.html", "<html>inst</html>");
        }
        writeTextFile(documents() + "/apps/main1/myspace/config.xml", widgetConfig("space1"));
        writeTextFile(documents() + "/apps/main1/myspace/index.html", "<html>space</html>");
        prepare();
        stage = std::make_unique<BrowserStage>(test, mainConfigExtra);
        ASSERT_TRUE(stage->rootPage().completeLoad());
        test.mainLoop.advance(3000);
        clearAll();
    }

    // Runs before the browser is built (the main widget's config.xml is read then).
    virtual void prepare() {}

    std::string documents() const { return test.home() + "/Documents"; }
    WWidgetMgr& manager() const { return *stage->manager; }
    EBrowserWidgetContainer& widgets() const { return stage->widgets(); }
    EBrowserView& root() const { return stage->rootView(); }
    FakeWebContent& rootPage() const { return stage->rootPage(); }

    static void run(EBrowserView& view, const std::string& command) {
        BrowserStage::command(view, "uex://" + command);
    }
    static std::string lastStatement(const FakeWebContent& page) {
        auto statements = page.statements();
        return statements.empty() ? std::string("<none>") : statements.back();
    }
    static std::string intCallback(const std::string& name, int dataType, int value) {
        return "if(" + name + "!=null){" + name + "(0," + std::to_string(dataType) + "," +
               std::to_string(value) + ");}";
    }
    static std::string textCallback(const std::string& name, int dataType,
                                    const std::string& text) {
        return "if(" + name + "!=null){" + name + "(0," + std::to_string(dataType) + ",'" +
               escapeScriptString(text) + "');}";
    }

    // The main view of the root window of the widget's container, or null.
    EBrowserView* rootViewOf(const std::string& appId) const {
        EBrowserWindowContainer* container = widgets().brwWndContainerForKey(appId);
        return container ? container->meRootBrwWnd->meBrwView.get() : nullptr;
    }

    // Starts a widget from the view and completes its start page.
    EBrowserView* startShown(EBrowserView& from, const std::string& appId,
                             const std::string& rest = "0&onDone&hello") {
        run(from, "uexWidget.startWidget?" + appId + "&" + rest);
        EBrowserView* view = rootViewOf(appId);
        if (view) {
            EXPECT_TRUE(BrowserStage::pageOf(*view).completeLoad());
        }
        return view;
    }

    // A view of the widget outside any window, for methods that only need the widget and
    // the manager.
    std::unique_ptr<EBrowserView> looseView(std::shared_ptr<WWidget> widget) const {
        return std::make_unique<EBrowserView>(Rect{0, 0, 320, 480}, stage->controller.get(),
                                              std::move(widget), nullptr, "root",
                                              F_EBRW_VIEW_TYPE_MAIN, nullptr);
    }

    void clearAll() const {
        for (FakeWebContent* page : test.webContents.contents()) {
            page->clearStatements();
        }
    }

    std::string mainConfigExtra;
    ScopedBridgeScriptOverride noBridge{std::nullopt};
    TestPlatform test;
    RecordingAppControl appControl;
    std::unique_ptr<BrowserStage> stage;
};

}  // namespace tessera::testing
