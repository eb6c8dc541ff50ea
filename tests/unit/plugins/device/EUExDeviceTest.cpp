#include "plugins/device/EUExDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginHarness.h"
#include "doubles/DeviceDoubles.h"
#include "plugins/device/DeviceFacts.h"
#include "util/BUtility.h"

namespace tessera {
namespace {

using testing::PluginHarness;
using testing::textCallback;

// The facts expected here share one callback and the numbers 0 and 1; only the JSON differs, with
// the fact's name as its single key.
std::string answer(const std::string& json) {
    return textCallback("uexDevice.cbGetInfo", 0, 1, json);
}

class DeviceHarness : public ::testing::Test {
  protected:
    // Members are built before this body runs, so the harness already exists when the platform
    // takes the two addresses. The doubles are members so that they live as long as the test that
    // uses them.
    DeviceHarness() {
        platform().networkLinks = &links;
        platform().vibrator = &vibrator;
    }
    // An empty result means that nothing has reached the page by the end of the call. For the link
    // facts the answer can still come later, through page().statements().
    std::vector<std::string> info(std::vector<std::string> args) {
        return harness.call("getInfo", std::move(args));
    }

    PluginHarness harness{"uexDevice"};
    testing::FakeNetworkLinks links;
    testing::RecordingVibrator vibrator;
};

TEST_F(DeviceHarness, FixedFactsAndIdsThatAreNotNumbers) {
    EXPECT_EQ(info({"0"}), std::vector<std::string>{answer(R"({"cpu":"0"})")});
    EXPECT_EQ(info({"abc"}), std::vector<std::string>{answer(R"({"cpu":"0"})")});
    EXPECT_EQ(info({""}), std::vector<std::string>{answer(R"({"cpu":"0"})")});
    EXPECT_EQ(info({"3"}), std::vector<std::string>{answer(R"({"keyboard":"0"})")});
    EXPECT_EQ(info({"4"}), std::vector<std::string>{answer(R"({"blueTooth":"0"})")});
    EXPECT_EQ(info({" 9x"}), std::vector<std::string>{answer(R"({"touch":"1"})")});
    // Ids outside the table answer nothing.
    EXPECT_TRUE(info({"12"}).empty());
    EXPECT_TRUE(info({"-1"}).empty());
    EXPECT_TRUE(info({"99999999999"}).empty());
}

TEST_F(DeviceHarness, FactsOfThisMachine) {
    // The expected text is taken from DeviceFacts at run time, so the test holds on any machine.
    // It checks that each id is wired to its fact; how the facts are read is tested at the end.
    EXPECT_EQ(info({"1"}),
              std::vector<std::string>{answer(R"({"os":")" + DeviceFacts::osVersion() + "\"}")});
    EXPECT_EQ(info({"2"}), std::vector<std::string>{answer(R"({"manufacturer":")" +
                                                           DeviceFacts::manufacturer() + "\"}")});
    EXPECT_EQ(info({"10"}), std::vector<std::string>{
                                answer(R"({"imei":")" + BUtility::getDeviceIdentifyNo() + "\"}")});
    // Before any push registration the token is empty; afterwards it is the stored text.
    EXPECT_EQ(info({"11"}), std::vector<std::string>{answer(R"({"deviceToken":""})")});
    // The token is looked up again for each question: a value stored after the first answer shows
    // in the next one, with its blanks and angle brackets unchanged.
    ASSERT_TRUE(harness.platform().defaults->setValue("deviceToken", "Device Token=<ab>"));
    EXPECT_EQ(info({"11"}),
              std::vector<std::string>{answer(R"({"deviceToken":"Device Token=<ab>"})")});
}

TEST_F(DeviceHarness, LinkFactsWaitForTheirLookupAndKeepTheOrderOfQuestions) {
    EXPECT_TRUE(info({"5"}).empty());
    EXPECT_TRUE(info({"0"}).empty());  // waits behind the Wi-Fi answer
    EXPECT_TRUE(info({"8"}).empty());
    EXPECT_TRUE(info({"7"}).empty());
    // Ids 5, 8 and 7 each started a lookup. Id 0 needs none, so four answers are owed but only
    // three queries are pending.
    EXPECT_EQ(links.pendingQueries(), 3u);
    harness.page().clearStatements();
    // Wi-Fi on, the cellular radio off, no location source.
    links.answer(NetworkLinkState{.wifiOrWired = true, .primaryCellular = false}, false);
    // One answer from the links settles all three lookups, and the statements follow the order of
    // the questions: 5, 0, 8, 7. The cpu answer was ready at once but had to stay behind the Wi-Fi
    // one.
    EXPECT_EQ(harness.page().statements(),
              (std::vector<std::string>{answer(R"({"wifi":"1"})"), answer(R"({"cpu":"0"})"),
                                        answer(R"({"gprs":"0"})"), answer(R"({"gps":"0"})")}));
    harness.page().clearStatements();
    info({"8"});
    // A later question starts its own lookup, so the cellular link now gives 1 although the same
    // question gave 0 before.
    links.answer(NetworkLinkState{.wifiOrWired = false, .primaryCellular = true}, true);
    EXPECT_EQ(harness.page().statements(), std::vector<std::string>{answer(R"({"gprs":"1"})")});
}

TEST_F(DeviceHarness, AnswersOfTheOldPageAreDroppedWhenItGoes) {
    EXPECT_TRUE(info({"5"}).empty());
    // The lookup for id 5 is still open here. The plugin must forget the question, because the
    // result arrives after the page has gone.
    harness.plugin().clean();
    harness.page().clearStatements();
    links.answer(NetworkLinkState{.wifiOrWired = true}, true);
    EXPECT_TRUE(harness.page().statements().empty());
}

TEST_F(DeviceHarness, VibrationPulsesEveryHalfSecondUntilItsEnd) {
    auto& loop = harness.platform().mainLoop;
    EXPECT_TRUE(harness.call("vibrate", {"2000"}).empty());
    // The first pulse comes a full 500 ms after the call, not at its start: none at 499, one at
    // 500.
    loop.advance(499);
    EXPECT_EQ(vibrator.pulses, 0);
    loop.advance(1);
    EXPECT_EQ(vibrator.pulses, 1);
    // A second call while one runs changes nothing: not queued, not extended.
    harness.call("vibrate", {"5000"});
    loop.advance(1000);
    EXPECT_EQ(vibrator.pulses, 3);  // 0.5, 1.0, 1.5
    loop.advance(500);              // the end at 2.0 comes before a pulse due then
    EXPECT_EQ(vibrator.pulses, 3);
    // No timer may survive the end, neither the one for pulses nor the one for the duration.
    EXPECT_EQ(loop.pendingTimers(), 0u);
    // Had the 5000 ms call been queued or added to the first, pulses would show up in this
    // stretch.
    loop.advance(5000);
    EXPECT_EQ(vibrator.pulses, 3);

    // A new one after the end runs; cancelVibrate and clean stop it.
    harness.call("vibrate", {"3000"});
    // The rhythm starts afresh with the new call: 600 ms contain one pulse, at 500, which raises
    // the count from 3 to 4.
    loop.advance(600);
    EXPECT_EQ(vibrator.pulses, 4);
    harness.call("cancelVibrate");
    EXPECT_EQ(loop.pendingTimers(), 0u);
    harness.call("vibrate", {"3000"});
    harness.plugin().clean();
    // Without clean() the 3000 ms vibration would have pulsed from 500 ms on, so an unchanged
    // count proves that it was stopped.
    loop.advance(3000);
    EXPECT_EQ(vibrator.pulses, 4);
}

TEST_F(DeviceHarness, ShortOrUnreadableDurationsGiveNoPulseAndCancelAloneSendsNothing) {
    auto& loop = harness.platform().mainLoop;
    // The value 400 ends before the first pulse at 500, and so does the last one, which decodes to
    // 100. The others are not usable durations. The loop runs 2000 ms after each, long enough for
    // a pulse to show if one had been started.
    for (const char* duration : {"400", "abc", "-5", "nan", "%31%30%30"}) {
        harness.call("vibrate", {duration});
        loop.advance(2000);
    }
    EXPECT_EQ(vibrator.pulses, 0);
    EXPECT_TRUE(harness.call("cancelVibrate").empty());
    // A pattern is accepted without an answer and starts no timer.
    EXPECT_TRUE(harness.call("vibrateWithPattern", {"100,200", "3"}).empty());
    EXPECT_EQ(loop.pendingTimers(), 0u);
    // Percent-escaped durations are read after decoding: "%31%30%30%30" is 1000.
    harness.call("vibrate", {"%31%30%30%30"});
    loop.advance(1000);
    // Only the pulse at 500 counts, since the end at 1000 comes before the pulse due at the same
    // moment.
    EXPECT_EQ(vibrator.pulses, 1);
}

TEST_F(DeviceHarness, ACommandWithoutItsArgumentsRunsNothing) {
    auto& loop = harness.platform().mainLoop;
    const struct {
        const char* method;
        std::vector<std::string> args;
    } cases[] = {
        {"getInfo", {}},
        {"vibrate", {}},
        {"vibrateWithPattern", {"100,200"}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(harness.call(c.method, c.args).empty()) << c.method;
        EXPECT_EQ(loop.pendingTimers(), 0u) << c.method;
    }
    // Not even a vibration of no length: one asked for at once afterwards still runs.
    harness.call("vibrate", {"1000"});
    loop.advance(1000);
    EXPECT_EQ(vibrator.pulses, 1);
}

TEST(DeviceFacts, ReadFromTheFilesOfTheSystem) {
    testing::TempDir root;
    EXPECT_EQ(DeviceFacts::osVersion(root.path()), "");
    EXPECT_EQ(DeviceFacts::manufacturer(root.path()), "unknown");

    testing::writeFile(root / "usr/lib/os-release", "NAME=\"Debian\"\nVERSION_CODENAME=trixie\n");
    EXPECT_EQ(DeviceFacts::osVersion(root.path()), "trixie");
    testing::writeFile(root / "etc/os-release", "NAME=\"Debian\"\nVERSION_ID=\"12\"\nID=debian\n");
    EXPECT_EQ(DeviceFacts::osVersion(root.path()), "12");

    testing::writeFile(root / "sys/firmware/devicetree/base/compatible",
                       std::string("pine64,pinephone-1.2\0allwinner,sun50i-a64\0", 42));
    EXPECT_EQ(DeviceFacts::manufacturer(root.path()), "pine64");
    testing::writeFile(root / "sys/class/dmi/id/sys_vendor", "LENOVO\n");
    EXPECT_EQ(DeviceFacts::manufacturer(root.path()), "LENOVO");
}

}  // namespace
}  // namespace tessera
