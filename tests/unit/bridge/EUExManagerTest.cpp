#include "bridge/EUExManager.h"

#include <gtest/gtest.h>

#include "RecordingPlugin.h"
#include "browser/EBrowserView.h"
#include "doubles/ConsoleCapture.h"
#include "doubles/TestPlatform.h"

namespace tessera {
namespace {

using testing::PluginLog;

class Registry : public ::testing::Test {
  protected:
    testing::TestPlatform test;
    testing::ConsoleCapture console;
    std::shared_ptr<PluginLog> log = std::make_shared<PluginLog>();
    EBrowserView view{Rect{0, 0, 320, 480},  nullptr, nullptr, nullptr, "root",
                      F_EBRW_VIEW_TYPE_MAIN, nullptr};
    EUExManager& registry = *view.meUExManager;
};

TEST_F(Registry, HoldsTheTwentyFivePluginsWithTheirTypeCodes) {
    const std::vector<std::pair<std::string, int>> expected = {
        {"uexAudio", 0},          {"uexCall", 1},         {"uexDevice", 6},
        {"uexEmail", 7},          {"uexContact", 11},     {"uexFileMgr", 9},
        {"uexSensor", 1},         {"uexSocketMgr", 15},   {"uexVideo", 5},
        {"uexCamera", 4},         {"uexSMS", 2},          {"uexLocation", 8},
        {"uexJabber", 18},        {"uexUploaderMgr", 20}, {"uexTessera", 16},
        {"uexWindow", 13},        {"uexWidget", 23},      {"uexScanner", 10},
        {"uexXmlHttpMgr", 21},    {"uexZip", 14},         {"uexPay", 19},
        {"uexDownloaderMgr", 22}, {"uexLog", 24},         {"uexControl", 25},
        {"uexImageBrowser", 26},
    };
    EXPECT_EQ(registry.uexObjDict.size(), expected.size());
    std::vector<std::string> creationOrder(EUExManager::pluginNames().begin(),
                                           EUExManager::pluginNames().end());
    std::vector<std::string> expectedOrder;
    for (const auto& [name, type] : expected) {
        expectedOrder.push_back(name);
        EUExBase* plugin = registry.plugin(name);
        ASSERT_NE(plugin, nullptr) << name;
        EXPECT_EQ(plugin->mType, type) << name;
        EXPECT_EQ(&plugin->page(), &view) << name;
    }
    EXPECT_EQ(creationOrder, expectedOrder);
    EXPECT_EQ(registry.eBrwView, &view);
}

struct TypeCase {
    int type;
    bool dispatched;
    bool alert;
};

class TypeCodes : public Registry, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TypeCodes, DecideBetweenDispatchNothingAndTheNotImplementedAlert) {
    const TypeCase& c = GetParam();
    testing::installRecordingPlugin(view, "uexZip", c.type, log);

    registry.doAction({"uexZip", "run", {"1"}});

    EXPECT_EQ(log->calls.size(), c.dispatched ? 1u : 0u) << "type " << c.type;
    if (!c.alert) {
        EXPECT_EQ(test.dialogs.count(), 0u) << "type " << c.type;
        return;
    }
    ASSERT_EQ(test.dialogs.count(), 1u) << "type " << c.type;
    const auto& alert = test.dialogs.newest()->alert;
    EXPECT_EQ(alert.title, "注意");
    EXPECT_EQ(alert.message, "该功能暂未实现，正在实现中。。。");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"确定"}));
    // The registry keeps the alert up until the user answers it.
    EXPECT_TRUE(test.dialogs.newest()->isOpen());
    EXPECT_TRUE(test.dialogs.answer(0));
}

INSTANTIATE_TEST_SUITE_P(Table, TypeCodes,
                         ::testing::Values(TypeCase{0, true, false}, TypeCase{1, true, false},
                                           TypeCase{2, true, false}, TypeCase{4, true, false},
                                           TypeCase{16, true, false}, TypeCase{18, true, false},
                                           TypeCase{26, true, false}, TypeCase{27, false, false},
                                           TypeCase{3, false, true}, TypeCase{17, false, true},
                                           TypeCase{28, false, true}, TypeCase{99, false, true}));

TEST_F(Registry, UnknownObjectNamesAreIgnoredAndMatchedExactly) {
    testing::installRecordingPlugin(view, "uexZip", 14, log);

    registry.doAction({"uexMissing", "run", {}});
    registry.doAction({"uexzip", "run", {}});
    registry.doAction({"uexZip", "unknownMethod", {}});

    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(test.dialogs.count(), 0u);
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(Registry, SeveralAlertsStayOpenUntilEachIsAnswered) {
    testing::installRecordingPlugin(view, "uexZip", 3, log);
    registry.doAction({"uexZip", "run", {}});
    registry.doAction({"uexZip", "run", {}});

    EXPECT_EQ(test.dialogs.openCount(), 2u);
    EXPECT_TRUE(test.dialogs.answerAt(0, 0));
    registry.doAction({"uexZip", "run", {}});
    EXPECT_EQ(test.dialogs.openCount(), 2u);
}

TEST_F(Registry, CleanVisitsEveryPluginButUexWidgetInItsOrder) {
    for (std::string_view name : EUExManager::pluginNames()) {
        testing::installRecordingPlugin(view, std::string(name), 0, log);
    }

    registry.clean();

    EXPECT_EQ(
        log->cleaned,
        (std::vector<std::string>{
            "uexCall",          "uexAudio",    "uexDevice",     "uexEmail",       "uexContact",
            "uexFileMgr",       "uexSensor",   "uexSocketMgr",  "uexVideo",       "uexCamera",
            "uexSMS",           "uexLocation", "uexJabber",     "uexUploaderMgr", "uexTessera",
            "uexWindow",        "uexScanner",  "uexXmlHttpMgr", "uexZip",         "uexPay",
            "uexDownloaderMgr", "uexLog",      "uexControl",    "uexImageBrowser"}));
}

TEST_F(Registry, ReplacePluginReturnsThePreviousObject) {
    EUExBase* original = registry.plugin("uexLog");
    auto previous = registry.replacePlugin(
        "uexLog", std::make_unique<testing::RecordingPlugin>(view, "uexLog", 24, log));
    EXPECT_EQ(previous.get(), original);
    registry.doAction({"uexLog", "run", {}});
    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexLog.run()"}));
}

}  // namespace
}  // namespace tessera
