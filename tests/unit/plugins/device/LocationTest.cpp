#include "plugins/device/EUExLocation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RunUntil.h"
#include "backends/soup/SoupHttpClient.h"
#include "bridge/EUExManager.h"
#include "browser/EBrowserView.h"
#include "doubles/FakeWebContent.h"
#include "doubles/LocationDoubles.h"
#include "doubles/LoopbackHttpServer.h"
#include "doubles/TestPlatform.h"
#include "plugins/device/Location.h"
#include "plugins/device/ReverseGeocoder.h"

namespace tessera {
namespace {

using testing::FakeWebContent;

// Pages of their own views (as two widgets' pages are), sharing the one location source.
class LocationPages : public ::testing::Test {
  protected:
    LocationPages() { platform().location = &source; }
    ~LocationPages() override { LocationSource::shared().close(); }

    struct Page {
        explicit Page(testing::TestPlatform& test)
            : view(Rect{0, 0, 320, 480}, nullptr, nullptr, nullptr, "root", F_EBRW_VIEW_TYPE_MAIN,
                   nullptr),
              content(*test.webContents.last()) {}
        void call(const std::string& method, std::vector<std::string> args = {}) {
            view.meUExManager->plugin("uexLocation")
                ->doAction(Command{"uexLocation", method, Arguments(std::move(args))});
        }
        std::vector<std::string> heard() {
            std::vector<std::string> sent = content.statements();
            content.clearStatements();
            return sent;
        }
        EBrowserView view;
        FakeWebContent& content;
    };

    std::unique_ptr<Page> page() { return std::make_unique<Page>(test); }

    testing::TestPlatform test;
    testing::FakeLocationProvider source;
};

std::string onChange(const std::string& latitude, const std::string& longitude) {
    return "if(uexLocation.onChange!=null){uexLocation.onChange(" + latitude + "," + longitude +
           ")}";
}

TEST_F(LocationPages, PositionsPassThroughSinglePrecisionLatitudeFirst) {
    auto a = page();
    a->call("openLocation");
    ASSERT_EQ(source.running(), 1);
    source.report(39.9042, 116.4074);
    source.report(-33.8688, -0.0000001);
    EXPECT_EQ(a->heard(), (std::vector<std::string>{onChange("39.904202", "116.407402"),
                                                    onChange("-33.868801", "-0.000000")}));
}

TEST_F(LocationPages, TheFirstPageKeepsTheEventsWhileItLives) {
    auto a = page();
    auto b = page();
    a->call("openLocation");
    b->call("openLocation");
    EXPECT_EQ(source.started(), 1);
    source.report(1, 2);
    EXPECT_EQ(a->heard().size(), 1u);
    EXPECT_TRUE(b->heard().empty());

    // A's page goes: its events are dropped, nobody else hears them, until a page opens
    // location again and becomes the target.
    a.reset();
    source.report(1, 2);
    EXPECT_TRUE(b->heard().empty());
    b->call("openLocation");
    EXPECT_EQ(source.started(), 1);
    source.report(3, 4);
    EXPECT_EQ(b->heard(), std::vector<std::string>{onChange("3.000000", "4.000000")});
}

TEST_F(LocationPages, AnyPageStartStopsTheSourceAndAFailurePausesIt) {
    auto a = page();
    auto b = page();
    a->call("openLocation");
    // A page start in another view, whose page never opened location, stops it.
    b->view.meUExManager->clean();
    EXPECT_EQ(source.running(), 0);
    EXPECT_EQ(LocationSource::shared().state(), LocationSource::State::Stopped);
    source.report(1, 2);
    EXPECT_TRUE(a->heard().empty());

    // After a stop, the next page to open is the new target.
    b->call("openLocation");
    source.fail();
    EXPECT_EQ(LocationSource::shared().state(), LocationSource::State::Paused);
    EXPECT_EQ(source.running(), 0);
    // Paused until the next openLocation, from any page; the target stays.
    a->call("openLocation");
    EXPECT_EQ(source.started(), 3);
    source.report(5, 6);
    EXPECT_TRUE(a->heard().empty());
    EXPECT_EQ(b->heard(), std::vector<std::string>{onChange("5.000000", "6.000000")});
}

TEST_F(LocationPages, TheSourceStopsWhenTheLastPluginGoes) {
    auto a = page();
    a->call("openLocation");
    a.reset();
    EXPECT_EQ(source.running(), 0);
}

TEST(NominatimReply, TheSixPartsInOrderAndMissingOnesEmpty) {
    auto address = readNominatimReply(R"({"address":{"house_number":"12","road":"Main St",
        "suburb":"Mitte","city":"Berlin","state":"Berlin","country":"Deutschland"}})");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->text(), "Deutschland Berlin Berlin Mitte Main St12");
    // Fall-backs, and parts that are missing or not texts.
    address = readNominatimReply(
        R"({"address":{"village":"Hof","pedestrian":"Gasse","neighbourhood":7,"country":"AT"}})");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->text(), "AT  Hof  Gasse");
    // A text with a NUL character names no place: the next key is taken.
    address = readNominatimReply(
        R"({"address":{"town":"\u0000Vian","village":"Hof","country":"FR\u0000"}})");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->text(), "  Hof  ");
    EXPECT_FALSE(readNominatimReply(R"({"error":"Unable to geocode"})"));
    EXPECT_FALSE(readNominatimReply("<html>"));
    EXPECT_FALSE(readNominatimReply(R"({"address":"x"})"));
}

// The real HTTP client against the loopback server's Nominatim stub.
class Addresses : public LocationPages {
  protected:
    Addresses() {
        platform().http = &http;
        Settings settings = AppEnvironment::current().settings();
        settings.set(settings_keys::kNominatimAddress, server.url("/nominatim/"));
        AppEnvironment::current().setSettings(settings);
    }

    testing::LoopbackHttpServer server;
    soup::SoupHttpClient http;
};

TEST_F(Addresses, TheAddressGoesToThePageThatAsked) {
    server.serve("/nominatim/reverse",
                 R"({"address":{"road":"长安街","house_number":"1","city":"北京市",)"
                 R"("country":"中国","district":"100%"}})",
                 "application/json");
    auto a = page();
    auto b = page();
    b->call("openLocation");
    // Without any openLocation of its own, and while another page has the source.
    a->call("getAddress", {"39.9042", "116.4074"});
    ASSERT_TRUE(testing::runLoopUntil([&] { return !a->content.statements().empty(); }));
    // "100%" does not decode and stays as it is.
    EXPECT_EQ(a->heard(), std::vector<std::string>{
                              "if(uexLocation.cbGetAddress!=null){uexLocation.cbGetAddress(0,0,'"
                              "中国  北京市 100% 长安街1');}"});
    EXPECT_TRUE(b->heard().empty());
    auto requests = server.requestsTo("/nominatim/reverse");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].query.find("lat=39.904200"), std::string::npos);
    EXPECT_NE(requests[0].query.find("lon=116.407400"), std::string::npos);
    EXPECT_NE(requests[0].query.find("addressdetails=1"), std::string::npos);
}

TEST_F(Addresses, FailuresAndPageChangesAnswerNothing) {
    auto a = page();
    // No stub: 404. Then a reply that is cancelled by the page's change.
    a->call("getAddress", {"1", "2"});
    ASSERT_TRUE(testing::runLoopUntil([&] { return server.requests().size() == 1; }));
    server.serve("/nominatim/reverse", R"({"address":{"country":"X"}})", "application/json");
    a->call("getAddress", {"1", "2"});
    a->view.meUExManager->clean();
    // Missing or empty coordinates ask nothing.
    a->call("getAddress", {"1"});
    a->call("getAddress", {"", "2"});
    testing::runLoopFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(a->heard().empty());
    EXPECT_LE(server.requests().size(), 2u);
}

TEST_F(LocationPages, WithoutAGeocoderNothingIsSent) {
    auto a = page();
    a->call("getAddress", {"1", "2"});
    EXPECT_TRUE(a->heard().empty());
}

}  // namespace
}  // namespace tessera
