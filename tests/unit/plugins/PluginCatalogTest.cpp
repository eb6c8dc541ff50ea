// The catalog the application installs as the registries' factory: which plug-ins a
// browser view's registry holds, in which order they are made and cleaned.

#include "plugins/PluginCatalog.h"

#include <gtest/gtest.h>

#include "RecordingPlugin.h"
#include "bridge/EUExManager.h"
#include "browser/EBrowserView.h"
#include "doubles/TestPlatform.h"

namespace tessera {
namespace {

// The member order matters: the catalog must be installed before the view is built, and the
// registry reference binds to an object the view already holds. Destruction runs the other way, so
// the view goes while the platform doubles still exist.
class Catalog : public ::testing::Test {
  protected:
    testing::TestPlatform test;  // installs the catalog
    EBrowserView view{Rect{0, 0, 320, 480},  nullptr, nullptr, nullptr, "root",
                      F_EBRW_VIEW_TYPE_MAIN, nullptr};
    EUExManager& registry = *view.meUExManager;
};

TEST_F(Catalog, ARegistryHoldsTheTwentyFivePluginsWithTheirTypeCodesInOrder) {
    // Type codes neither follow the creation order nor identify a plug-in: uexCall and uexSensor
    // share 1.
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
    // The loop below looks up only expected names, so this size check is what catches an
    // additional plug-in.
    EXPECT_EQ(registry.uexObjDict.size(), expected.size());
    const auto& names = PluginCatalog::instance().pluginNames();
    std::vector<std::string> creationOrder(names.begin(), names.end());
    std::vector<std::string> expectedOrder;
    for (const auto& [name, type] : expected) {
        expectedOrder.push_back(name);
        EUExBase* plugin = registry.plugin(name);
        ASSERT_NE(plugin, nullptr) << name;
        EXPECT_EQ(plugin->mType, type) << name;
        // Compares addresses: each plug-in must be tied to this very view.
        EXPECT_EQ(&plugin->page(), &view) << name;
    }
    EXPECT_EQ(creationOrder, expectedOrder);
}

TEST_F(Catalog, CleaningVisitsEveryPluginButUexWidgetInItsOrder) {
    auto log = std::make_shared<testing::PluginLog>();
    // Recording plug-ins go in under all the catalog's names, uexWidget included, so its absence
    // from the log shows that cleaning skipped it and not that nothing was there to record it.
    for (std::string_view name : PluginCatalog::instance().pluginNames()) {
        testing::installRecordingPlugin(view, std::string(name), 0, log);
    }

    registry.clean();

    // The cleaning order is not quite the creation order: uexCall comes before uexAudio, and
    // without uexWidget 24 of the 25 names remain.
    EXPECT_EQ(
        log->cleaned,
        (std::vector<std::string>{
            "uexCall",          "uexAudio",    "uexDevice",     "uexEmail",       "uexContact",
            "uexFileMgr",       "uexSensor",   "uexSocketMgr",  "uexVideo",       "uexCamera",
            "uexSMS",           "uexLocation", "uexJabber",     "uexUploaderMgr", "uexTessera",
            "uexWindow",        "uexScanner",  "uexXmlHttpMgr", "uexZip",         "uexPay",
            "uexDownloaderMgr", "uexLog",      "uexControl",    "uexImageBrowser"}));
}

}  // namespace
}  // namespace tessera
