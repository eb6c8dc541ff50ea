// The device services against real peers: NetworkManager, feedbackd and the mail portal
// mocked with python3-dbusmock on a private D-Bus, and gpsd's port on loopback.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RunUntil.h"
#include "TestFiles.h"
#include "backends/gtk/DBusNetworkLinks.h"
#include "backends/gtk/FeedbackdVibrator.h"
#include "backends/gtk/GpsdLocationProvider.h"
#include "backends/gtk/PortalMailComposer.h"
#include "doubles/DBusMock.h"
#include "util/GLibPtr.h"

namespace tessera {
namespace {

using testing::DBusMock;
using testing::PrivateBus;
using testing::runLoopFor;
using testing::runLoopUntil;

constexpr const char* kFeedbackPath = DBusMock::kFeedbackdPath;
// The mock is placed at this path and the test reads the draft back from it, so both must use the
// same value.
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// Turns the callback into a return value by running the main loop until the answer arrives. If the
// loop gives up first, the check fails and the result is empty, so callers assert on it before
// using it.
std::optional<NetworkLinkState> queryLinks(NetworkLinks& links) {
    std::optional<NetworkLinkState> answer;
    links.queryLinks([&](NetworkLinkState state) { answer = state; });
    EXPECT_TRUE(runLoopUntil([&] { return answer.has_value(); }));
    return answer;
}

TEST(DeviceBus, LinkFactsComeFromNetworkManager) {
    struct Case {
        const char* primary;
        // State 2 is a connection that is up and 1 is one still being made. In the VPN case the
        // wired link has state 1, so wifiOrWired is expected to be false.
        std::vector<std::pair<std::string, guint32>> active;  // type, state
        bool wifiOrWired;
        // Depends on the type of the primary connection alone. In the cdma case a wired link is up
        // too, and both facts are true at once.
        bool primaryCellular;
    };
    const Case cases[] = {
        // Wi-Fi up, the modem off.
        {"802-11-wireless", {{"802-11-wireless", 2}}, true, false},
        // Only the modem, which carries the default route.
        {"gsm", {{"gsm", 2}}, false, true},
        // A wired link still coming up does not count; a VPN is no local link.
        {"vpn", {{"802-3-ethernet", 1}, {"vpn", 2}}, false, false},
        {"cdma", {{"802-3-ethernet", 2}, {"cdma", 2}}, true, true},
        {"", {}, false, false},
    };
    // One bus serves all the cases. Each turn of the loop starts its own mock and drops it at the
    // end, so no case sees the connections of the one before.
    PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    for (const Case& c : cases) {
        DBusMock manager = DBusMock::networkManager(bus, c.primary, c.active);
        // The mock must be running before the links are created and asked, or the answer would not
        // come from NetworkManager.
        ASSERT_TRUE(manager.running()) << manager.error();
        gtk::DBusNetworkLinks links(bus.connection());
        std::optional<NetworkLinkState> state = queryLinks(links);
        ASSERT_TRUE(state) << c.primary;
        EXPECT_EQ(state->wifiOrWired, c.wifiOrWired) << c.primary;
        EXPECT_EQ(state->primaryCellular, c.primaryCellular) << c.primary;
    }
}

TEST(DeviceBus, TheLocationSourceAnswersWhenGpsdAcceptsAConnection) {
    GRefPtr<GSocketListener> gpsd = adoptGRef(g_socket_listener_new());
    // The system chooses a free port and the call returns 0 on failure. No connection is taken up
    // and no gpsd data is sent: being able to connect is all the question needs.
    guint16 port = g_socket_listener_add_any_inet_port(gpsd.get(), nullptr, nullptr);
    ASSERT_NE(port, 0);
    // An answer that never arrives fails the check inside and then counts as false.
    auto ask = [](NetworkLinks& links) {
        std::optional<bool> answer;
        links.queryLocationSource([&](bool answers) { answer = answers; });
        EXPECT_TRUE(runLoopUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    };
    // The device fact asks the location port that uexLocation uses.
    gtk::GpsdLocationProvider source("127.0.0.1:" + std::to_string(port));
    // No bus connection is given, which shows that this question is settled without D-Bus.
    gtk::DBusNetworkLinks listening(nullptr, &source);
    EXPECT_TRUE(ask(listening));
    // Closing the listener makes the same port refuse connections. The same links object is asked
    // again, so an answer remembered from the first time would fail the next check.
    g_socket_listener_close(gpsd.get());
    EXPECT_FALSE(ask(listening));
    // Without a source the callback must still run, with false, and not leave the caller waiting.
    gtk::DBusNetworkLinks unconfigured(nullptr, nullptr);
    EXPECT_FALSE(ask(unconfigured));
}

TEST(DeviceBus, EachPulseIsOneFeedbackEvent) {
    PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    DBusMock feedbackd = DBusMock::feedbackd(bus);
    ASSERT_TRUE(feedbackd.running()) << feedbackd.error();

    // The application id given here comes back as the first word of each recorded event below.
    gtk::FeedbackdVibrator vibrator("org.example.App", bus.connection());
    vibrator.pulse();
    vibrator.pulse();
    vibrator.pulse();
    // The pulses reach the mock over the bus, so the test waits until three calls have been
    // recorded before it looks at them.
    ASSERT_EQ(feedbackd.waitForCalls(kFeedbackPath, "TriggerFeedback", 3).size(), 3u);
    // The wait above is over as soon as three calls are there. Running the loop a little longer
    // gives a surplus fourth event time to arrive, which the exact comparison below would then
    // catch.
    runLoopFor(std::chrono::milliseconds(200));
    EXPECT_EQ(feedbackd.feedbackEvents(),
              std::vector<std::string>(3, "org.example.App message-new-instant quiet"));
}

TEST(DeviceBus, TheMailPortalGetsTheDraftWithTheAttachmentAsAnOpenFile) {
    PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    testing::TempDir folder;
    // Seven bytes, well within the 64 that the mock reads from the attachment.
    testing::writeFile(folder / "report.txt", "numbers");
    DBusMock portal = DBusMock::object(bus, "org.freedesktop.portal.Desktop", kPortalPath,
                                       "org.freedesktop.portal.Email");
    ASSERT_TRUE(portal.running()) << portal.error();
    // The portal keeps what it was given, the attachment read from the file handed over.
    std::string error;
    // The body is Python run by the mock. The options are the second argument of "sa{sv}", hence
    // args[1]. Taking the handle makes the script the owner of the descriptor, so it closes it
    // after reading. The text can only come from the open file, since no path is read.
    ASSERT_TRUE(portal.addMethod(kPortalPath, "org.freedesktop.portal.Email", "ComposeEmail",
                                 "sa{sv}", "o",
                                 "options = args[1]\n"
                                 "self.draft = {}\n"
                                 "for key in ('address', 'subject', 'body'):\n"
                                 "    if key in options:\n"
                                 "        self.draft[key] = str(options[key])\n"
                                 "for handle in options.get('attachment_fds', []):\n"
                                 "    fd = handle.take()\n"
                                 "    self.draft['attachment'] = os.read(fd, 64).decode()\n"
                                 "    os.close(fd)\n"
                                 "ret = '/org/freedesktop/portal/desktop/request/1/t'",
                                 &error))
        << error;
    // A method the real portal does not have, added so that the test can fetch what ComposeEmail
    // stored. It returns the draft of the latest call.
    ASSERT_TRUE(portal.addMethod(kPortalPath, "org.freedesktop.portal.Email", "Draft", "", "a{ss}",
                                 "ret = self.draft", &error))
        << error;

    gtk::PortalMailComposer composer(bus.connection());
    std::optional<bool> handedOver;
    composer.composeMail(
        MailDraft{"a@x.org,b@x.org", "Hi", "Date:2026/01/02\r\nBody", folder / "report.txt"},
        [&](bool ok) { handedOver = ok; });
    // The callback reports whether the portal took the draft. Waiting for it first ensures that
    // the mock has stored the draft before it is fetched.
    ASSERT_TRUE(runLoopUntil([&] { return handedOver.has_value(); }));
    EXPECT_TRUE(*handedOver);
    // Draft takes no arguments, hence the null parameters.
    GUniquePtr<GVariant> draft = bus.call("org.freedesktop.portal.Desktop", kPortalPath,
                                          "org.freedesktop.portal.Email", "Draft", nullptr, &error);
    ASSERT_TRUE(draft) << error;
    std::map<std::string, std::string> got;
    GVariantIter* entries = nullptr;
    // The reply is a tuple holding one dictionary. Unpacking it allocates an iterator that this
    // test owns and frees after the loop.
    g_variant_get(draft.get(), "(a{ss})", &entries);
    const char* key = nullptr;
    const char* value = nullptr;
    // "&s" lends pointers into the reply instead of copying, so the draft must stay alive during
    // the loop. The map makes its own copies.
    while (g_variant_iter_next(entries, "{&s&s}", &key, &value)) {
        got[key] = value;
    }
    g_variant_iter_free(entries);
    // The whole map is compared, so a missing or additional field fails. The two recipients stay
    // one comma-separated text, and the \r\n in the body must arrive unchanged.
    EXPECT_EQ(got, (std::map<std::string, std::string>{{"address", "a@x.org,b@x.org"},
                                                       {"subject", "Hi"},
                                                       {"body", "Date:2026/01/02\r\nBody"},
                                                       {"attachment", "numbers"}}));
}

// The private bus has no portal on it. The composer must still call back, with false, so that the
// caller learns of the failure and does not wait for ever.
TEST(DeviceBus, WithoutTheMailPortalTheDraftIsNotHandedOver) {
    PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    gtk::PortalMailComposer composer(bus.connection());
    std::optional<bool> handedOver;
    // The attachment is optional, and this draft has none.
    composer.composeMail(MailDraft{"a@x.org", "Hi", "Body", std::nullopt},
                         [&](bool ok) { handedOver = ok; });
    ASSERT_TRUE(runLoopUntil([&] { return handedOver.has_value(); }));
    EXPECT_FALSE(*handedOver);
}

// Without NetworkManager, GIO's network monitor says whether a local link is there.
TEST(DeviceBus, WithoutNetworkManagerTheLinksAreNeverCellular) {
    // No mock is started on this bus, so the query finds no NetworkManager there.
    PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    gtk::DBusNetworkLinks links(bus.connection());
    std::optional<NetworkLinkState> state = queryLinks(links);
    ASSERT_TRUE(state);
    // Only this fact is checked. Whether a local link is there depends on the machine that runs
    // the test, so wifiOrWired has no fixed value to expect.
    EXPECT_FALSE(state->primaryCellular);
}

}  // namespace
}  // namespace tessera
