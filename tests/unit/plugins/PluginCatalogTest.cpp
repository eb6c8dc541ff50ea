// The catalog the application installs as the registries' factory: which plug-ins a
// browser view's registry holds, in which order they are made and cleaned.

#include "plugins/PluginCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "RecordingPlugin.h"
#include "backends/gtk/GdkPixbufImageCodec.h"
#include "bridge/EUExManager.h"
#include "browser/EBrowserView.h"
#include "doubles/AudioDoubles.h"
#include "doubles/CannedHttpClient.h"
#include "doubles/CaptureDoubles.h"
#include "doubles/DeviceDoubles.h"
#include "doubles/ImageDoubles.h"
#include "doubles/LocationDoubles.h"
#include "doubles/RecordingAppControl.h"
#include "doubles/ScriptedFilePicker.h"
#include "doubles/TestPlatform.h"

namespace tessera {
namespace {

// The fixture gives each test a fresh view and registry. Members are built in declaration order
// and destroyed in reverse, so the catalog is in place before view makes its registry, and the
// platform outlives the view. registry only refers into view and has to stay below it.
class Catalog : public ::testing::Test {
  protected:
    testing::TestPlatform test;  // installs the catalog
    EBrowserView view{Rect{0, 0, 320, 480},  nullptr, nullptr, nullptr, "root",
                      F_EBRW_VIEW_TYPE_MAIN, nullptr};
    EUExManager& registry = *view.meUExManager;
};

// The size check catches plug-ins that no row lists, and the loop catches rows without a plug-in;
// together they show a one-to-one match.
TEST_F(Catalog, ARegistryHoldsOnePluginPerRowWithItsTypeCodeForItsView) {
    const auto rows = PluginCatalog::instance().rows();
    EXPECT_EQ(registry.uexObjDict.size(), rows.size());
    std::vector<std::string_view> rowOrder;
    for (const PluginRow& row : rows) {
        rowOrder.push_back(row.name);
        EUExBase* plugin = registry.plugin(row.name);
        // This has to stop the test, because the checks below dereference plugin.
        ASSERT_NE(plugin, nullptr) << row.name;
        EXPECT_EQ(plugin->mType, row.typeCode) << row.name;
        EXPECT_EQ(&plugin->page(), &view) << row.name;
        // Addresses are compared, not contents: the plug-in has to use the row's own method index,
        // and an equal copy would fail.
        EXPECT_EQ(&plugin->methodDict, &row.methods->indexes()) << row.name;
    }
    EXPECT_EQ(PluginCatalog::instance().pluginNames(), rowOrder);
}

TEST_F(Catalog, CleaningFollowsTheCleanRanksAndSkipsThePluginsKeptAcrossPages) {
    // The recording plug-ins all write to this one log, so it holds their cleaning in a single
    // order across the registry.
    auto log = std::make_shared<testing::PluginLog>();
    for (std::string_view name : PluginCatalog::instance().pluginNames()) {
        testing::installRecordingPlugin(view, std::string(name), 0, log);
    }

    registry.clean();

    // Pairs compare by rank first and by name second, so rows sharing a rank are expected in name
    // order. The expectation is built from the catalog itself and follows a changed rank; the
    // fixed names checked at the end do not.
    std::vector<std::pair<int, std::string>> ranked;
    for (const PluginRow& row : PluginCatalog::instance().rows()) {
        if (row.cleanRank != kKeptAcrossPages) {
            ranked.emplace_back(row.cleanRank, std::string(row.name));
        }
    }
    std::ranges::sort(ranked);
    std::vector<std::string> expected;
    for (const auto& [rank, name] : ranked) {
        expected.push_back(name);
    }
    EXPECT_EQ(log->cleaned, expected);
    // The widget plug-in keeps its state across pages; uexCall goes before uexAudio.
    EXPECT_EQ(std::ranges::count(log->cleaned, "uexWidget"), 0);
    // find gives the end of the log for a missing name, so a log without uexCall fails here too.
    EXPECT_LT(std::ranges::find(log->cleaned, "uexCall"),
              std::ranges::find(log->cleaned, "uexAudio"));
}

// missingServices names one gap at a time, so the test adds services in steps and expects the next
// complaint after each. The platforms hold the addresses of local doubles, which have to live
// until the last check.
TEST_F(Catalog, APlatformWithoutAServiceAPluginNeedsIsNamedInOneLine) {
    EXPECT_EQ(PluginCatalog::instance().missingServices(Platform{}),
              std::optional<std::string>(
                  "uexAudio needs the dialogs, which this platform does not provide"));
    testing::ScriptedAudio audio;
    Platform withAudio;
    withAudio.dialogs = platform().dialogs;
    // Dialogs and audio together satisfy uexAudio, which moves the complaint on to uexCall.
    withAudio.audio = &audio;
    EXPECT_EQ(PluginCatalog::instance().missingServices(withAudio),
              std::optional<std::string>(
                  "uexCall needs the main loop, which this platform does not provide"));
    // The test platform's services and the doubles of the rest.
    testing::CannedHttpClient http;
    testing::ScriptedFilePicker filePicker;
    testing::RecordingAppControl appControl;
    testing::FakeNetworkLinks networkLinks;
    testing::RecordingVibrator vibrator;
    testing::ScriptedMailComposer mailComposer;
    testing::ScriptedContactPicker contactPicker;
    // A copy is filled in, so the services the test platform brings are kept and the installed
    // platform stays unchanged. The contact picker is left out at first to provoke the next
    // message.
    Platform full = platform();
    full.audio = &audio;
    full.http = &http;
    full.filePicker = &filePicker;
    full.appControl = &appControl;
    full.networkLinks = &networkLinks;
    full.vibrator = &vibrator;
    full.mailComposer = &mailComposer;
    EXPECT_EQ(PluginCatalog::instance().missingServices(full),
              std::optional<std::string>(
                  "uexContact needs the contact picker, which this platform does not provide"));
    full.contactPicker = &contactPicker;
    testing::FakeLocationProvider location;
    testing::ScriptedDatePanels datePanels;
    full.location = &location;
    full.datePanels = &datePanels;
    EXPECT_EQ(PluginCatalog::instance().missingServices(full),
              std::optional<std::string>(
                  "uexVideo needs the camera, which this platform does not provide"));
    testing::ScriptedCapture capture;
    testing::ScriptedVideoPlayer videoPlayer;
    gtk::GdkPixbufImageCodec images;
    full.capture = &capture;
    full.videoPlayer = &videoPlayer;
    full.images = &images;
    EXPECT_EQ(
        PluginCatalog::instance().missingServices(full),
        std::optional<std::string>(
            "uexImageBrowser needs the picture screens, which this platform does not provide"));
    testing::ScriptedImageScreens imageScreens;
    // This was the last gap: with it filled the answer is an empty optional, not an empty string.
    full.imageScreens = &imageScreens;
    EXPECT_EQ(PluginCatalog::instance().missingServices(full), std::nullopt);
}

}  // namespace
}  // namespace tessera
