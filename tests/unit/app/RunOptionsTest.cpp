/*
 * Runs parseRunOptions on argument lists and checks the options, the help flag or the exact error
 * text that comes back. The parse helper builds an argv from strings and returns the three results
 * together, so a test can write a command line as a plain list. Some limits are tested from both
 * sides, such as a device side of 8192, which passes, and 8193, which does not. parseDevice is
 * also called directly.
 */
#include "app/RunOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessera::app {
namespace {

// The results of one parse. error has no value when the command line was accepted, so tests check
// it before they look at options.
struct Parsed {
    std::optional<std::string> error;
    RunOptions options;
    bool help = false;
};

Parsed parse(std::vector<std::string> args) {
    // The parser expects the command word at index 0, as in a real argv, and the arguments after
    // it.
    args.insert(args.begin(), "run");
    std::vector<char*> argv;
    // data() points into the strings of args, so args must not grow once this loop has begun. The
    // pointers are valid only until this function returns.
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    Parsed parsed;
    parsed.error =
        parseRunOptions(static_cast<int>(argv.size()), argv.data(), parsed.options, parsed.help);
    return parsed;
}

TEST(RunOptions, ReadsEveryOption) {
    // The bundle may come last, after all the options. The delay of 0 and the timeout of 3600 are
    // the edges of their ranges and must be accepted.
    Parsed parsed =
        parse({"--home", "/h", "--device", "tablet", "--settings", "s.json", "--screenshot",
               "out.png", "--screenshot-delay", "0", "--exit-after-load", "--load-timeout", "3600",
               "--inspect", "--trace-bridge", "--watch", "--verbose", "A.app"});
    ASSERT_FALSE(parsed.error) << *parsed.error;
    const RunOptions& options = parsed.options;
    EXPECT_EQ(options.bundle, "A.app");
    EXPECT_EQ(options.home, "/h");
    EXPECT_EQ(options.device.width, 768);
    EXPECT_EQ(options.device.height, 1024);
    EXPECT_EQ(options.settings, "s.json");
    EXPECT_EQ(options.screenshot, "out.png");
    EXPECT_EQ(options.screenshotDelayMs, 0);
    EXPECT_TRUE(options.exitAfterLoad);
    EXPECT_EQ(options.loadTimeoutSeconds, 3600);
    EXPECT_TRUE(options.inspect);
    EXPECT_TRUE(options.traceBridge);
    EXPECT_TRUE(options.watch);
    EXPECT_TRUE(options.verbose);
    EXPECT_FALSE(options.quiet);
    EXPECT_FALSE(parsed.help);
    // Needs a command line of its own, because --quiet and --verbose cannot be combined.
    EXPECT_TRUE(parse({"--quiet", "A.app"}).options.quiet);
}

TEST(RunOptions, DefaultsWhenOnlyTheBundleIsGiven) {
    Parsed parsed = parse({"A.app"});
    ASSERT_FALSE(parsed.error);
    EXPECT_EQ(parsed.options.device.width, 320);
    EXPECT_EQ(parsed.options.device.height, 480);
    EXPECT_EQ(parsed.options.screenshotDelayMs, 500);
    EXPECT_EQ(parsed.options.loadTimeoutSeconds, 60);
    EXPECT_FALSE(parsed.options.exitAfterLoad);
}

TEST(RunOptions, ALaunchUriAPushAndADeviceToken) {
    Parsed parsed = parse({"A.app", "myapp://safepay/?a=1&b=%20", "--push", "p.json",
                           "--device-token", "00112233AABBCCDDee"});
    ASSERT_FALSE(parsed.error) << *parsed.error;
    // The URI is kept as it was written: %20 is not decoded.
    EXPECT_EQ(parsed.options.launchUrl, "myapp://safepay/?a=1&b=%20");
    EXPECT_EQ(parsed.options.pushFile, "p.json");
    // The option holds the bracketed form and not the digits as typed: 18 digits become lower-case
    // groups of 8, 8 and 2.
    EXPECT_EQ(parsed.options.deviceToken, "<00112233 aabbccdd ee>");
    // Arguments such as x:1 count as URIs, so a second one gets this message. A second plain name
    // such as B.app gets the message about bundles instead.
    EXPECT_EQ(*parse({"A.app", "x:1", "y:2"}).error,
              "only one URI can be opened, got 'x:1' and 'y:2'");
    EXPECT_EQ(*parse({"A.app", "--device-token", "abc"}).error,
              "--device-token takes an even count of hexadecimal digits, not 'abc'");
    EXPECT_EQ(*parse({"A.app", "--device-token", "zz"}).error,
              "--device-token takes an even count of hexadecimal digits, not 'zz'");
    EXPECT_EQ(*parse({"A.app", "--push"}).error, "--push needs a value");
}

TEST(RunOptions, HelpStopsReadingTheRest) {
    // After --help neither the unknown option nor the lack of a bundle is an error.
    Parsed parsed = parse({"--help", "--no-such-option"});
    EXPECT_FALSE(parsed.error);
    EXPECT_TRUE(parsed.help);
    EXPECT_TRUE(parse({"A.app", "-h"}).help);
}

TEST(RunOptions, BadValuesAreNamed) {
    // Pairs each command line with its whole message. A number must fill the entire value, so 5ms,
    // ten and empty text are refused just like numbers out of range. The -1 after
    // --screenshot-delay is read as that option's value and not as an unknown option.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "no bundle given"},
        {{"--exit-after-load"}, "no bundle given"},
        {{"A.app", "B.app"}, "only one bundle can be run, got 'A.app' and 'B.app'"},
        {{"A.app", "--frobnicate"}, "unknown option --frobnicate"},
        {{"A.app", "-x"}, "unknown option -x"},
        {{"A.app", "--quiet", "--verbose"}, "--quiet and --verbose cannot be used together"},
        {{"A.app", "--home"}, "--home needs a value"},
        {{"A.app", "--settings"}, "--settings needs a value"},
        {{"A.app", "--screenshot"}, "--screenshot needs a value"},
        {{"A.app", "--device"}, "--device needs a value"},
        {{"A.app", "--screenshot-delay"}, "--screenshot-delay needs a value"},
        {{"A.app", "--load-timeout"}, "--load-timeout needs a value"},
        {{"A.app", "--device", "watch"},
         "--device takes phone, tablet or WxH (for example 360x640), not 'watch'"},
        {{"A.app", "--device", "0x480"},
         "--device takes phone, tablet or WxH (for example 360x640), not '0x480'"},
        {{"A.app", "--device", "320x480px"},
         "--device takes phone, tablet or WxH (for example 360x640), not '320x480px'"},
        {{"A.app", "--device", "8193x100"},
         "--device takes phone, tablet or WxH (for example 360x640), not '8193x100'"},
        {{"A.app", "--screenshot-delay", "-1"},
         "--screenshot-delay takes milliseconds from 0 to 600000, got '-1'"},
        {{"A.app", "--screenshot-delay", "600001"},
         "--screenshot-delay takes milliseconds from 0 to 600000, got '600001'"},
        {{"A.app", "--screenshot-delay", "5ms"},
         "--screenshot-delay takes milliseconds from 0 to 600000, got '5ms'"},
        {{"A.app", "--screenshot-delay", ""},
         "--screenshot-delay takes milliseconds from 0 to 600000, got ''"},
        {{"A.app", "--load-timeout", "0"}, "--load-timeout takes seconds from 1 to 3600, got '0'"},
        {{"A.app", "--load-timeout", "3601"},
         "--load-timeout takes seconds from 1 to 3600, got '3601'"},
        {{"A.app", "--load-timeout", "ten"},
         "--load-timeout takes seconds from 1 to 3600, got 'ten'"},
    };
    for (const auto& [args, message] : cases) {
        Parsed parsed = parse(args);
        // Ends the test when there is no error, because the next line reads through the optional.
        ASSERT_TRUE(parsed.error) << message;
        EXPECT_EQ(*parsed.error, message);
    }
}

TEST(RunOptions, DevicesByNameAndBySize) {
    EXPECT_EQ(parseDevice("phone")->width, 320);
    EXPECT_EQ(parseDevice("tablet")->height, 1024);
    auto custom = parseDevice("360x640");
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->width, 360);
    EXPECT_EQ(custom->height, 640);
    // The upper limit is included, on both sides at once.
    EXPECT_TRUE(parseDevice("8192x8192"));
    // Both numbers have to be present and positive; empty text names no device.
    EXPECT_FALSE(parseDevice("360x"));
    EXPECT_FALSE(parseDevice("360x-640"));
    EXPECT_FALSE(parseDevice(""));
}

}  // namespace
}  // namespace tessera::app
