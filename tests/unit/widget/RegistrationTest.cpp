/*
 * Runs the widget manager and its registration client against a local development server and
 * checks what is sent, stored and printed. One installation request can lead to a chain: its reply
 * brings an installation id, the main widget is then registered with that id, and the widget id
 * from that reply goes out in a start report. The tests start a step, let the main loop run until
 * the client has no request left, and then compare the server's records, the database rows and the
 * console lines. Failed requests are retried up to three times, with connNum holding the number of
 * retries.
 */
#include "widget/PlatformServerClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <regex>
#include <string>

#include "RunUntil.h"
#include "WidgetTestSupport.h"
#include "app/devserver/DevPlatformServer.h"
#include "backends/soup/SoupHttpClient.h"
#include "util/BUtility.h"
#include "widget/WWidgetMgr.h"
#include "widget/WidgetSQL.h"

namespace tessera {
namespace {

using namespace std::chrono_literals;
using soup::DevPlatformServer;
using soup::ServerFailure;
using soup::ServerRequestRecord;
using testing::ConsoleCapture;
using testing::EnvironmentScope;
using testing::runLoopFor;
using testing::runLoopUntil;
using testing::writeFile;

constexpr const char* kInstallation = "/mobile/wg-reg.wg";
constexpr const char* kRegistration = "/mobile/soft-reg.wg";
constexpr const char* kReport = "/mobile/soft-startup-report.wg";

// The values go into the XML as they are, so a caller has to escape them itself, as in "c
// h&amp;n". The channel attribute is passed whole, and an empty text leaves it out of the element.
std::string config(const std::string& appId, const std::string& version,
                   const std::string& channelAttribute) {
    return "<widget appId=\"" + appId + "\" version=\"" + version + "\" " + channelAttribute +
           "><name>" + appId + "</name><content src=\"index.html\"/><icon src=\"i.png\"/></widget>";
}

class RegistrationTest : public ::testing::Test {
  protected:
    // The order matters: the server must run before its address can go into the settings, and the
    // main widget's config.xml must exist before makeManager loads that widget. The server gets
    // the digest texts of the test settings, so both sides compute md5Code from the same texts.
    void SetUp() override {
        DevPlatformServer::Options serverOptions;
        serverOptions.digestTexts = *testing::testSettings().digestTexts();
        auto started = DevPlatformServer::start(serverOptions);
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
        useServerAddress(server->address());
        auto info = InfoList::fromJsonText(R"({"tessera_version":"3.1"})", "test");
        ASSERT_TRUE(info);
        AppEnvironment::current().setInfoList(*info);
        writeFile(scope.bundle() + "/widget/config.xml",
                  config("main1", "1.0", "channelCode=\"ch1\""));
        makeManager();
    }

    // Starts again from the plain test settings, so a second call replaces the address and leaves
    // nothing else changed.
    void useServerAddress(const std::string& address) {
        Settings settings = testing::testSettings();
        settings.set(settings_keys::kPlatformServerAddress, address);
        AppEnvironment::current().setSettings(settings);
    }

    // Replaces the manager and the client together, so a test can call it again after changing the
    // settings or to pass other options. A failed assertion in here ends this helper but not the
    // test that called it.
    void makeManager(PlatformServerClient::Options options = {}) {
        manager = std::make_unique<WWidgetMgr>();
        auto registration = std::make_unique<PlatformServerClient>(http, options);
        // Taken before the ownership moves on. The pointer is good for as long as the manager
        // keeps the client.
        client = registration.get();
        manager->setRegistration(std::move(registration));
        manager->loadMainWidget();
        ASSERT_TRUE(manager->mainWidget());
    }

    // What loading a widget does once its start page is on its way.
    void showWidget(WWidget& widget) {
        // A record that already has a widget id is not registered again.
        if (!widget.widgetId) {
            manager->wgtRegist(widget);
        }
        // Registration does not fill in the record passed to it, so at a first showing the id is
        // still empty here and this call sends nothing. The start report then follows from the
        // registration reply.
        manager->wgtReport(widget.widgetId);
    }

    // Waits until no request of the client is on its way (chains and retries included).
    void settle() {
        ASSERT_TRUE(runLoopUntil([&] { return client->runningRequests() == 0; }));
        // Anything that would still follow has a chance to show up.
        runLoopFor(100ms);
        EXPECT_EQ(client->runningRequests(), 0u);
    }

    // Opens the database afresh and so sees what was written to it, not the records the manager
    // has in memory. The result is null when there is no row for the app id.
    std::shared_ptr<WWidget> storedRow(const std::string& appId) {
        WidgetSQL sql(scope.documents(), scope.bundle());
        EXPECT_TRUE(sql.Open_database(kWidgetDatabaseName));
        auto rows = sql.selectWgtByAppId(appId);
        return rows && !rows->empty() ? rows->front() : nullptr;
    }

    // Puts an installation id straight into the database, so a test can begin with widget
    // registration and needs no installation request.
    void storeTesseraId(const std::string& id) {
        WidgetSQL sql(scope.documents(), scope.bundle());
        ASSERT_TRUE(sql.Open_database(kWidgetDatabaseName));
        ASSERT_TRUE(sql.storeTesseraId(id));
    }

    // The pointers refer to the server's own records, so the tests collect them again after
    // further requests. Requests that the server answered with a failure status are included.
    std::vector<const ServerRequestRecord*> requestsTo(const std::string& path) const {
        std::vector<const ServerRequestRecord*> found;
        for (const auto& request : server->requests()) {
            if (request.path == path) {
                found.push_back(&request);
            }
        }
        return found;
    }

    // Members are destroyed in reverse order: the manager with its client goes first, then the
    // server and the HTTP client, and the scope with the folders they used goes last.
    EnvironmentScope scope;
    ConsoleCapture console;
    soup::SoupHttpClient http;
    std::unique_ptr<DevPlatformServer> server;
    std::unique_ptr<WWidgetMgr> manager;
    PlatformServerClient* client = nullptr;
};

// Lines that start with the text (the database writes "error=" inside lines of its own).
size_t countLines(const ConsoleCapture& console, const std::string& text) {
    size_t n = 0;
    for (const auto& line : console.lines()) {
        n += line.starts_with(text) ? 1 : 0;
    }
    return n;
}

TEST_F(RegistrationTest, FirstLaunchWithoutServerTriesOnceRetriesThreeTimesThenStops) {
    // Refused connections leave no record at the server, so the attempts are counted from the
    // console lines instead.
    server->setFailure(ServerFailure::Refuse);
    manager->tesseraRegist();
    // Nothing waits for the server: the call returns before any answer.
    EXPECT_EQ(countLines(console, "error="), 0u);
    EXPECT_EQ(client->runningRequests(), 1u);
    settle();
    // Leaves time for a fifth attempt to show itself, should the retries not stop.
    runLoopFor(200ms);

    // One try and three retries give four request lines and four error lines. connNum counts the
    // retries alone, so it ends at 3.
    EXPECT_EQ(countLines(console, "[wWidgetMgr requestUrl=http://"), 4u);
    EXPECT_EQ(countLines(console, "error="), 4u);
    EXPECT_TRUE(console.contains("connNum=1"));
    EXPECT_TRUE(console.contains("connNum=3"));
    EXPECT_FALSE(console.contains("connNum=4"));
    EXPECT_EQ(client->connNum, 3);
    EXPECT_FALSE(manager->isHaveTesseraId());

    // Pages go on: showing the main widget neither registers (no installation id) nor
    // reports (no widget id), and sends nothing.
    showWidget(*manager->mainWidget());
    EXPECT_EQ(client->runningRequests(), 0u);

    // The next launch tries again, and a readable reply starts the count again.
    server->setFailure(ServerFailure::None);
    manager->tesseraRegist();
    settle();
    EXPECT_TRUE(manager->isHaveTesseraId());
    EXPECT_EQ(client->connNum, 0);
    // The four refused attempts are missing from this count; the one request is that of the second
    // launch.
    EXPECT_EQ(server->countRequests(kInstallation), 1u);
}

TEST_F(RegistrationTest, InstallationReplyStoresTheIdAndRegistersTheMainWidget) {
    server->setTesseraId("A1");
    manager->tesseraRegist();
    settle();

    EXPECT_EQ(manager->tesseraID(), "A1");
    // One call led to three requests in a row. The assertion stops the test here if there are
    // fewer, before the list is indexed.
    ASSERT_EQ(server->requests().size(), 3u);
    const auto& installation = server->requests()[0];
    const auto& registration = server->requests()[1];
    const auto& report = server->requests()[2];
    EXPECT_EQ(installation.path, kInstallation);
    // Comparing the raw query pins the order of the parameters and their encoding, which the
    // decoded map would not show.
    EXPECT_EQ(installation.rawQuery, "ver=3.1&screenSize=320*480&imei=" +
                                         encodeQueryValue(BUtility::getDeviceIdentifyNo()));

    EXPECT_EQ(registration.path, kRegistration);
    std::string md5 = registration.query.at("md5Code");
    EXPECT_TRUE(std::regex_match(md5, std::regex("[0-9A-F]{32}"))) << md5;
    // The digest covers the device number, installation id, app id, version and channel code, in
    // this order.
    EXPECT_EQ(md5, manager->md5Str(BUtility::getDeviceIdentifyNo(), "A1", "main1", "1.0", "ch1"));
    EXPECT_EQ(registration.rawQuery, "tesseraId=A1&appId=main1&channelCode=ch1&ver=1.0&imei=" +
                                         encodeQueryValue(BUtility::getDeviceIdentifyNo()) +
                                         "&md5Code=" + md5);

    EXPECT_EQ(report.path, kReport);
    EXPECT_EQ(report.rawQuery, "widgetId=W000001");

    auto row = storedRow("main1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->widgetId, "W000001");
    EXPECT_EQ(row->tesseraId, "A1");
    EXPECT_EQ(row->md5Code, md5);
    // The record in memory keeps what it had; the next read carries the ids.
    EXPECT_EQ(manager->mainWidget()->widgetId, std::nullopt);

    EXPECT_TRUE(console.contains("results=<reply tesseraId=\"A1\"/>"));
    EXPECT_TRUE(console.contains("queryResult=W000001"));
    EXPECT_TRUE(console.contains("report status=200"));
    EXPECT_TRUE(console.contains("widgetReport success"));
    EXPECT_EQ(client->connNum, 0);

    // Stored once, never asked for again.
    manager->tesseraRegist();
    EXPECT_EQ(client->runningRequests(), 0u);
}

TEST_F(RegistrationTest, AWidgetIsRegisteredOnceAndReportedAtEveryShowing) {
    storeTesseraId("T5");
    writeFile(scope.documents() + "/widgets/a1/config.xml",
              config("a1", "2.0", "channelCode=\"shop\""));
    auto first = manager->wgtDataByAppId("a1");
    ASSERT_TRUE(first);
    // The record has no widget id yet, so this showing registers the widget, and the reply leads
    // to the first report.
    showWidget(*first);
    settle();
    ASSERT_EQ(requestsTo(kRegistration).size(), 1u);
    EXPECT_EQ(requestsTo(kRegistration)[0]->query.at("tesseraId"), "T5");
    EXPECT_EQ(requestsTo(kRegistration)[0]->query.at("appId"), "a1");
    EXPECT_EQ(requestsTo(kReport).size(), 1u);
    // The id went to the database and not into this record, which is why the next showing has to
    // read the record again.
    EXPECT_EQ(first->widgetId, std::nullopt);

    // The next showing reads the record with its widget id: one start report, nothing else.
    auto again = manager->wgtDataByAppId("a1");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->widgetId, "W000001");
    showWidget(*again);
    settle();
    EXPECT_EQ(requestsTo(kRegistration).size(), 1u);
    ASSERT_EQ(requestsTo(kReport).size(), 2u);
    EXPECT_EQ(requestsTo(kReport)[1]->query.at("widgetId"), "W000001");
}

TEST_F(RegistrationTest, AWidgetWithoutChannelCodeIsNeverRegisteredNorReported) {
    storeTesseraId("T5");
    writeFile(scope.documents() + "/widgets/nc/config.xml", config("nc", "1.0", ""));
    auto widget = manager->wgtDataByAppId("nc");
    ASSERT_TRUE(widget);
    showWidget(*widget);
    showWidget(*widget);
    EXPECT_EQ(client->runningRequests(), 0u);
    runLoopFor(200ms);
    EXPECT_TRUE(server->requests().empty());
    // It received the stored installation id all the same.
    EXPECT_EQ(widget->tesseraId, "T5");
}

TEST_F(RegistrationTest, QueryValuesArePercentEncodedAsUtf8) {
    // The values hold characters that would change the query if sent raw. The channel code's &amp;
    // is read from the XML as a plain ampersand and leaves as %26, so it does not split the
    // parameter; the plus in the version becomes %2B, while the asterisk stays as it is.
    storeTesseraId("T 5/é");
    writeFile(scope.documents() + "/widgets/enc/config.xml",
              config("enc", "1.0+beta", "channelCode=\"c h&amp;n*~-._\""));
    auto widget = manager->wgtDataByAppId("enc");
    ASSERT_TRUE(widget);
    showWidget(*widget);
    settle();
    auto registrations = requestsTo(kRegistration);
    ASSERT_EQ(registrations.size(), 1u);
    // The comparison ends before the device number, whose value depends on the machine.
    EXPECT_TRUE(registrations[0]->rawQuery.starts_with(
        "tesseraId=T%205%2F%C3%A9&appId=enc&channelCode=c%20h%26n*~-._&ver=1.0%2Bbeta&imei="))
        << registrations[0]->rawQuery;
    // The server decoded the same values and accepted the digest over them.
    EXPECT_EQ(registrations[0]->query.at("channelCode"), "c h&n*~-._");
    EXPECT_EQ(storedRow("enc")->widgetId, "W000001");
}

// The test above that checks md5Code recomputes it with this same function and would follow a
// change in it. A constant result also catches a different order of the inputs.
TEST_F(RegistrationTest, TheDigestOfKnownInputs) {
    EXPECT_EQ(manager->md5Str("imei", "T1", "app", "1.0", "ch"),
              "0AEA356E3FBD4DE39ED5B76404C187EE");
}

TEST_F(RegistrationTest, AFailedWidgetRegistrationIsRetriedForThatWidget) {
    storeTesseraId("T5");
    writeFile(scope.documents() + "/widgets/a1/config.xml",
              config("a1", "2.0", "channelCode=\"shop\""));
    auto widget = manager->wgtDataByAppId("a1");
    // The failure stays on, so the first try and the three retries all get status 500.
    server->setFailure(ServerFailure::Status500);
    showWidget(*widget);
    settle();
    auto registrations = requestsTo(kRegistration);
    ASSERT_EQ(registrations.size(), 4u);
    // A retry has to repeat the request of the widget that failed and not fall back to the main
    // widget.
    for (const auto* request : registrations) {
        EXPECT_EQ(request->query.at("appId"), "a1");
    }
    EXPECT_EQ(client->connNum, 3);
    EXPECT_EQ(storedRow("a1")->widgetId, std::nullopt);
    // Without a registration reply there is no widget id, and so nothing to report.
    EXPECT_TRUE(requestsTo(kReport).empty());
}

TEST_F(RegistrationTest, DestroyingTheManagerCancelsItsRequests) {
    server->setSlowDelay(300ms);
    server->setFailure(ServerFailure::Slow);
    manager->tesseraRegist();
    // Waits until the request has reached the server, so that the manager goes while a reply is
    // still due.
    ASSERT_TRUE(runLoopUntil([&] { return server->requests().size() == 1; }));
    manager.reset();
    // Twice the server's delay of 300 ms, so a reply that was still handled would have left its
    // line or its id by now.
    runLoopFor(600ms);
    EXPECT_EQ(countLines(console, "results="), 0u);
    EXPECT_EQ(countLines(console, "error="), 0u);
    WidgetSQL sql(scope.documents(), scope.bundle());
    ASSERT_TRUE(sql.Open_database(kWidgetDatabaseName));
    EXPECT_EQ(sql.selectTesseraId(), std::nullopt);
}

TEST_F(RegistrationTest, OnlyHttpServerAddressesAreAsked) {
    for (std::string address : {"", "https://127.0.0.1:1", "ftp://127.0.0.1"}) {
        SCOPED_TRACE(address);
        // The address is set before the new manager and client are made, so each round starts with
        // both in place.
        useServerAddress(address);
        makeManager();
        manager->tesseraRegist();
        EXPECT_EQ(client->runningRequests(), 0u);
        EXPECT_TRUE(console.contains("not an http:// address"));
        // Cleared so that the next address has to produce the message itself.
        console.clear();
    }
    runLoopFor(100ms);
    EXPECT_TRUE(server->requests().empty());
}

// How each kind of bad reply to the installation registration ends.
struct BadReplyCase {
    const char* name;
    ServerFailure failure;
    int count;  // failing requests; -1: all
    size_t installationRequests;
    // No value means that no id was stored, whereas an empty text means that an empty id was.
    std::optional<std::string> storedId;
    int connNum;
};

// GoogleTest finds this by its name and argument types and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const BadReplyCase& c, std::ostream* out) {
    *out << c.name;
}

class RegistrationBadReplyTest : public RegistrationTest,
                                 public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(RegistrationBadReplyTest, EndsAsExpected) {
    const BadReplyCase& c = GetParam();
    PlatformServerClient::Options options;
    // Shorter than the server's delay of one second, so a slow reply ends as a timeout. SetUp made
    // a manager with the default options, so it is replaced here.
    options.timeout = 300ms;
    makeManager(options);
    server->setSlowDelay(1s);
    server->setTesseraId("A1");
    // A count of 2 fails two requests and lets the third through; -1 keeps failing.
    server->setFailure(c.failure, c.count);
    manager->tesseraRegist();
    settle();
    EXPECT_EQ(server->countRequests(kInstallation), c.installationRequests);
    EXPECT_EQ(manager->tesseraID(), c.storedId);
    EXPECT_EQ(client->connNum, c.connNum);
}

// In twoFailuresThenReply the failures raise connNum to 1 and then 2, and the third request is
// answered, which gives three requests and a count of 0. The lambda turns the case names into
// parts of the test names, so they must be unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, RegistrationBadReplyTest,
    ::testing::Values(
        // Failed requests: one try and three retries.
        BadReplyCase{"status500", ServerFailure::Status500, -1, 4, std::nullopt, 3},
        BadReplyCase{"closed", ServerFailure::CloseConnection, -1, 4, std::nullopt, 3},
        BadReplyCase{"huge", ServerFailure::Huge, -1, 4, std::nullopt, 3},
        BadReplyCase{"slow", ServerFailure::Slow, -1, 4, std::nullopt, 3},
        // A failure or two, then a readable reply: the count starts again.
        BadReplyCase{"twoFailuresThenReply", ServerFailure::Status500, 2, 3, "A1", 0},
        // Unreadable: dropped without retry.
        BadReplyCase{"notUtf8", ServerFailure::NotUtf8, -1, 1, std::nullopt, 0},
        // Readable but without the id: the empty id is stored.
        BadReplyCase{"notXml", ServerFailure::NotXml, -1, 1, "", 0},
        BadReplyCase{"empty", ServerFailure::Empty, -1, 1, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessera
