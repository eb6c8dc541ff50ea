// Location, sensors and pickers with real peers: a gpsd started by the test and fed NMEA
// over UDP, GeoClue as a dbusmock template of the project's own on a private bus, the
// loopback HTTP server's Nominatim stub, a fake IIO tree; in the runner the panels are
// answered through the automation socket, under a locale that writes decimal commas.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../servers/GpsdServer.h"
#include "RunUntil.h"
#include "RunnerProcess.h"
#include "ScreenControl.h"
#include "TestFiles.h"
#include "backends/gtk/GeoClueLocationProvider.h"
#include "backends/gtk/GpsdLocationProvider.h"
#include "doubles/DBusMock.h"
#include "doubles/LoopbackHttpServer.h"

namespace tessera {
namespace {

using testing::GpsdServer;
using testing::runLoopUntil;

// Feeds the fix to gpsd every 0.2 s while it lives.
class NmeaFeed {
  public:
    // The thread keeps a reference to gpsd, so the server must outlive the feed. Sending again and
    // again lets a listener that connects late still hear a fix.
    NmeaFeed(const GpsdServer& gpsd, double latitude, double longitude)
        : thread_([this, &gpsd, latitude, longitude] {
              while (!done_) {
                  gpsd.sendFix(latitude, longitude);
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
              }
          }) {}
    // The join is needed because destroying a running std::thread ends the program. It may take up
    // to about 0.2 s, as the flag is looked at between sleeps.
    ~NmeaFeed() {
        done_ = true;
        thread_.join();
    }

  private:
    // Atomic because one thread sets it while the other reads it. It must stay declared before
    // thread_: members are initialized in that order, and the thread reads the flag as soon as it
    // starts.
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

// What one watch of a provider heard.
struct Heard {
    std::vector<LocationFix> fixes;
    bool failed = false;
};

// The callbacks write into heard by reference, so it must outlive the updates. The tests declare
// it first, which makes the updates go first at the end of the scope.
std::unique_ptr<LocationUpdates> watch(LocationProvider& provider, Heard& heard) {
    return provider.startUpdates(
        LocationCallbacks{[&heard](const LocationFix& fix) { heard.fixes.push_back(fix); },
                          [&heard] { heard.failed = true; }});
}

// Turns the provider's callback into a plain return value by running the loop until it comes. The
// optional tells "no" from "not answered yet"; a missing answer is recorded as a failure here, so
// a caller that expects false cannot pass by a timeout.
bool answers(LocationProvider& provider) {
    std::optional<bool> answer;
    provider.querySource([&](bool yes) { answer = yes; });
    EXPECT_TRUE(runLoopUntil([&] { return answer.has_value(); }));
    return answer.value_or(false);
}

TEST(LocationPeers, GpsdReportsFixesAndItsEndIsAFailure) {
    ASSERT_TRUE(GpsdServer::available()) << "gpsd is not installed (make deps)";
    GpsdServer gpsd;
    ASSERT_TRUE(gpsd.start());
    gtk::GpsdLocationProvider provider(gpsd.address());
    EXPECT_TRUE(answers(provider));
    Heard heard;
    auto updates = watch(provider, heard);
    {
        // The feed lives in a block of its own so that its thread has ended before gpsd is stopped
        // below.
        NmeaFeed feed(gpsd, 39.9042, 116.4074);
        ASSERT_TRUE(runLoopUntil([&] { return !heard.fixes.empty(); }));
    }
    // A small tolerance, because an NMEA sentence carries degrees and decimal minutes with a
    // limited number of digits and the value is converted on the way.
    EXPECT_NEAR(heard.fixes[0].latitude, 39.9042, 1e-6);
    EXPECT_NEAR(heard.fixes[0].longitude, 116.4074, 1e-6);
    EXPECT_FALSE(heard.failed);
    gpsd.stop();
    // A running watch hears of the lost server through its failure callback, while a new query
    // simply answers no.
    EXPECT_TRUE(runLoopUntil([&] { return heard.failed; }));
    EXPECT_FALSE(answers(provider));
}

TEST(LocationPeers, GeoClueClientsCarryTheDesktopIdAndReportTheirLocation) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    // No portal on this bus: the provider goes to GeoClue, and without it fails.
    gtk::GeoClueLocationProvider provider("org.tessera.test.location", bus.connection(),
                                          bus.connection());
    EXPECT_FALSE(answers(provider));
    {
        // This watch and its record end with the block. The same provider is used again once the
        // mock is up, which shows that an earlier "no" does not stick.
        Heard heard;
        auto updates = watch(provider, heard);
        EXPECT_TRUE(runLoopUntil([&] { return heard.failed; }));
    }
    testing::DBusMock geoclue = testing::DBusMock::fromTemplate(
        bus, std::string(TESSERA_SOURCE_DIR) + "/tests/servers/dbusmock/geoclue2.py",
        "org.freedesktop.GeoClue2");
    ASSERT_TRUE(geoclue.running()) << geoclue.error();
    EXPECT_TRUE(answers(provider));
    Heard heard;
    auto updates = watch(provider, heard);
    ASSERT_TRUE(runLoopUntil([&] { return !heard.fixes.empty(); }));
    // D-Bus carries the coordinates as doubles, so unlike the NMEA values they are compared
    // without a tolerance of their own.
    EXPECT_DOUBLE_EQ(heard.fixes[0].latitude, 39.9042);
    EXPECT_DOUBLE_EQ(heard.fixes[0].longitude, 116.4074);
    // Asks the mock for the property of the client object, to see that the id given to the
    // provider really reached the service.
    GUniquePtr<GVariant> id =
        bus.call("org.freedesktop.GeoClue2", "/org/freedesktop/GeoClue2/Client/1",
                 "org.freedesktop.DBus.Properties", "Get",
                 g_variant_new("(ss)", "org.freedesktop.GeoClue2.Client", "DesktopId"));
    ASSERT_TRUE(id);
    GVariant* value = nullptr;
    // Get replies with a tuple around a variant. Unpacking with "v" hands out a new reference,
    // which is released below; the tuple itself is freed by its GUniquePtr.
    g_variant_get(id.get(), "(v)", &value);
    EXPECT_STREQ(g_variant_get_string(value, nullptr), "org.tessera.test.location");
    g_variant_unref(value);
}

TEST(LocationPeers, ThePortalIsPreferredWhereItOffersLocation) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    constexpr const char* kPath = "/org/freedesktop/portal/desktop";
    constexpr const char* kLocation = "org.freedesktop.portal.Location";
    testing::DBusMock portal =
        testing::DBusMock::object(bus, "org.freedesktop.portal.Desktop", kPath, kLocation);
    ASSERT_TRUE(portal.running()) << portal.error();
    std::string error;
    // The property and the methods are added before the provider is made, so it meets a complete
    // portal when it first asks.
    ASSERT_TRUE(portal.mock(kPath, "AddProperty",
                            g_variant_new("(ssv)", kLocation, "version", g_variant_new_uint32(1)),
                            &error))
        << error;
    // The body is Python that the mock runs. The session path ends in the caller's own token: a
    // token of abc gives /org/freedesktop/portal/desktop/session/1_0/abc.
    ASSERT_TRUE(
        portal.addMethod(kPath, kLocation, "CreateSession", "a{sv}", "o",
                         "ret = dbus.ObjectPath('/org/freedesktop/portal/desktop/session/1_0/' + "
                         "args[0]['session_handle_token'])",
                         &error))
        << error;
    // The signal is sent before Start returns, so a provider that subscribed only after the reply
    // would miss it. args[0] is the session handle the caller passed, which ties the location to
    // its session.
    ASSERT_TRUE(portal.addMethod(
        kPath, kLocation, "Start", "osa{sv}", "o",
        "self.EmitSignal('org.freedesktop.portal.Location', 'LocationUpdated', 'oa{sv}', "
        "[args[0], {'Latitude': dbus.Double(48.8584), 'Longitude': dbus.Double(2.2945), "
        "'Accuracy': dbus.Double(10.0)}])\n"
        "ret = dbus.ObjectPath('/org/freedesktop/portal/desktop/request/1_0/t')",
        &error))
        << error;
    // No GeoClue on this bus: what is heard comes through the portal.
    gtk::GeoClueLocationProvider provider("org.tessera.test.location", bus.connection(),
                                          bus.connection());
    EXPECT_TRUE(answers(provider));
    Heard heard;
    auto updates = watch(provider, heard);
    ASSERT_TRUE(runLoopUntil([&] { return !heard.fixes.empty(); }));
    // Other coordinates than the GeoClue test's, so the two sources cannot be mistaken for each
    // other.
    EXPECT_DOUBLE_EQ(heard.fixes[0].latitude, 48.8584);
    EXPECT_DOUBLE_EQ(heard.fixes[0].longitude, 2.2945);
    EXPECT_FALSE(heard.failed);
}

// A locale whose numbers have a decimal comma, made for the test (no locale but C is
// installed on a fresh machine).
std::optional<std::string> commaLocale(const testing::TempDir& folder) {
    // The locale is compiled into a subfolder named like the locale itself. The path is quoted for
    // the shell, and localedef's messages are dropped since the exit status is what counts.
    const std::string make =
        "localedef -i de_DE -f UTF-8 '" + folder.path() + "/de_DE.UTF-8' 2>/dev/null";
    if (std::system(make.c_str()) != 0) {
        return std::nullopt;
    }
    // The parent folder is returned, not the locale's own, because LOCPATH names the place where
    // LC_ALL's name is looked up. The folder must stay until the runner has ended.
    return folder.path();
}

TEST(LocationE2E, APageHearsPositionAccelerationAddressAndItsPickers) {
    ASSERT_TRUE(GpsdServer::available()) << "gpsd is not installed (make deps)";
    GpsdServer gpsd;
    ASSERT_TRUE(gpsd.start());
    testing::LoopbackHttpServer nominatim;
    nominatim.serve("/reverse",
                    R"({"address":{"road":"长安街","house_number":"1","suburb":"东城区",)"
                    R"("city":"北京市","country":"中国"}})",
                    "application/json");
    testing::TempDir folder;
    // The device lies face up.
    testing::writeFile(folder / "iio/iio:device0/in_accel_x_raw", "0\n");
    testing::writeFile(folder / "iio/iio:device0/in_accel_y_raw", "0\n");
    // A reading is the raw number times the scale: 980665 x 0.00001 = 9.80665 m/s². The page hears
    // it as -10, with the sign turned and rounded to a whole number. The scale has a decimal
    // point, so a parser that followed the comma locale would stop at "0" and report nothing but
    // zeros.
    testing::writeFile(folder / "iio/iio:device0/in_accel_z_raw", "980665\n");
    testing::writeFile(folder / "iio/iio:device0/in_accel_scale", "0.00001\n");
    // The runner is pointed at the test's peers through its settings. The / of the folder binds
    // tighter than the +, so the iio path is built before it is joined to the text.
    testing::writeFile(folder / "settings.json", "{\"gpsd.address\":\"" + gpsd.address() +
                                                     "\",\"iio.root\":\"" + folder / "iio" +
                                                     "\",\"geocoder.nominatimAddress\":\"" +
                                                     nominatim.url("") + "\"}");
    testing::TempDir locales;
    std::optional<std::string> locpath = commaLocale(locales);
    ASSERT_TRUE(locpath) << "localedef could not make a comma locale";
    const std::string socketPath = folder / "screens";
    RunnerProcess runner(
        {testBundle("location"), "--settings", folder / "settings.json", "--trace-bridge"},
        {{"TESSERA_DIALOG_CONTROL", socketPath}, {"LOCPATH", *locpath}, {"LC_ALL", "de_DE.UTF-8"}});
    ASSERT_TRUE(runner.started());

    {
        NmeaFeed feed(gpsd, 39.9042, 116.4074);
        ASSERT_TRUE(runner.waitForLine("\"location change "));
    }
    // These are the fed coordinates as a 32-bit float holds them, to six places: the float nearest
    // to 39.9042 is about 39.9042015, written 39.904202. The points must stay points under the
    // comma locale.
    EXPECT_EQ(runner.loggedText("location", "change "), "change 2 39.904202 116.407402");
    ASSERT_TRUE(runner.waitForLine("\"location accel "));
    EXPECT_EQ(runner.loggedText("location", "accel "), "accel 3 0 0 -10");
    ASSERT_TRUE(runner.waitForLine("\"location address "));
    // The reply's parts come in another order than in the JSON: country first, the road with its
    // house number joined on last. The two spaces after 中国 belong to the expected text.
    EXPECT_EQ(runner.loggedText("location", "address "), "address 中国  北京市 东城区 长安街1");
    auto requests = nominatim.requestsTo("/reverse");
    ASSERT_EQ(requests.size(), 1u);
    // The language follows the runner's locale: de_DE.UTF-8 loses its charset and its underscore
    // becomes a hyphen.
    EXPECT_EQ(requests[0].header("accept-language"), "de-DE");

    ASSERT_TRUE(runner.waitForLine("\"location date picker open\""));
    testing::ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());
    EXPECT_EQ(control.list(), std::vector<std::string>{"选择日期\t2013-03-08\t取消\t完成"});
    // Refused because February 2013 has 28 days, not for the missing zero: 2013-3-9 is accepted
    // next, and the panel then shows it padded as 2013-03-09.
    EXPECT_EQ(control.command("set 2013-2-30"),
              "error a date is written yyyy-MM-dd, not '2013-2-30'");
    EXPECT_EQ(control.command("set 2013-3-9"), "ok");
    EXPECT_EQ(control.list(), std::vector<std::string>{"选择日期\t2013-03-09\t取消\t完成"});
    EXPECT_EQ(control.command("press 完成"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"location picked date "));
    // The month counts from one, so March is 3, and a date panel leaves the time fields at zero.
    EXPECT_EQ(runner.loggedText("location", "picked date "),
              R"(picked date 1 {"year":2013,"month":3,"day":9,"hour":0,"minute":0,"second":0})");

    ASSERT_TRUE(runner.waitForLine("\"location time picker open\""));
    EXPECT_EQ(control.list(), std::vector<std::string>{"选择时间\t08:05\t取消\t完成"});
    // Cancelling closes the panel at once; that the page hears nothing of it is checked by the
    // wait for "picked time" below.
    EXPECT_EQ(control.command("press 取消"), "ok");
    EXPECT_TRUE(control.list().empty());
    // gpsd going away is silent too: no event, no error.
    gpsd.stop();
    // A wait for something that must not come lasts its full time, so these two checks take about
    // three seconds when they pass. Shorter times would give a late event less chance to show
    // itself.
    EXPECT_FALSE(runner.waitForLine("\"location picked time ", std::chrono::seconds(2)));
    EXPECT_FALSE(runner.waitForLine("\"location error", std::chrono::seconds(1)));
}

// On a tablet a date panel is a popover pointing at the last tap (none yet: the page's
// corner); 完成 answers, a tap beside it closes it with no answer.
TEST(LocationE2E, OnATabletTheDatePanelIsAPopoverThatATapOutsideCloses) {
    testing::TempDir folder;
    const std::string socketPath = folder / "screens";
    RunnerProcess runner({testBundle("control-tablet"), "--device", "tablet", "--trace-bridge"},
                         {{"TESSERA_DIALOG_CONTROL", socketPath}});
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(runner.waitForLine("\"panels date 1\""));
    testing::ScreenControl control(socketPath);
    ASSERT_TRUE(control.connected());
    const std::string panel = "选择日期\t2013-03-08\t取消\t完成";
    EXPECT_EQ(testing::newestStarting(control, "选择日期\t"), panel);
    EXPECT_EQ(control.command("where"), "popover 0 0 10 10");
    // Confirmed without a change, so this is the one answer counted at the end. The page then
    // opens its second panel.
    EXPECT_EQ(control.command("press 完成"), "ok");
    ASSERT_TRUE(runner.waitForLine("\"panels date 2\""));
    EXPECT_EQ(testing::newestStarting(control, "选择日期\t"), panel);
    EXPECT_EQ(control.command("where"), "popover 0 0 10 10");
    EXPECT_EQ(control.command("tap-outside"), "ok");
    EXPECT_EQ(control.list(), std::vector<std::string>{});
    // Whatever the tap sent reaches the page before the answer that sees this file.
    testing::writeFile(runner.home() + "/Documents/apps/testcontroltablet/go", "");
    ASSERT_TRUE(runner.waitForLine("\"panels go seen\""));
    // Both panels looked alike, so the count over the whole log tells them apart: one answer from
    // 完成 and none from the tap outside.
    size_t chosen = 0;
    for (const std::string& line : runner.lines()) {
        chosen += line.find("\"panels chosen ") != std::string::npos;
    }
    EXPECT_EQ(chosen, 1u);
}

}  // namespace
}  // namespace tessera
