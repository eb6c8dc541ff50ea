/*
 * Checks how the date and time pickers read their script arguments, where the panel is placed and
 * what the page is answered. The table tests call the helper functions directly with a fixed
 * current moment. The page tests go through the plug-in with scripted panels, where answer() plays
 * the user: a moment means done, no value means cancel. A tablet test covers the popover, which
 * hangs at the last tap instead of taking a place in the page's view.
 */
#include "plugins/device/EUExControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/KeyboardNotifications.h"
#include "doubles/LocationDoubles.h"
#include "plugins/device/DatePicker.h"
#include "PluginHarness.h"

namespace tessera {
namespace {

using testing::errorStatement;
using testing::PluginHarness;
using testing::textCallback;

// All six fields differ, so a mix-up between two of them shows in a comparison.
const CalendarMoment kNow{2027, 1, 2, 15, 4, 5};

TEST(PickerArguments, RangesAndPresets) {
    // No preset means the command is refused with an error; a preset equal to kNow means the
    // arguments were set aside and the picker starts at the current moment.
    struct Case {
        std::vector<std::string> args;
        std::optional<CalendarMoment> preset;
    };
    // A part above its range refuses the command, while one that is negative, empty or not a
    // number falls back to now. For 2013-2-30 each part is within its own range, so it is not
    // refused, but no such day exists and now is used. A good date starts at midnight.
    const Case dates[] = {
        {{"2012", "13", "1"}, std::nullopt},
        {{"10000", "1", "1"}, std::nullopt},
        {{"2012", "1", "32"}, std::nullopt},
        {{"-5", "1", "1"}, kNow},
        {{"", "", ""}, kNow},
        {{"2013", "", "8"}, kNow},
        {{"2013", "2", "30"}, kNow},
        {{"abc", "1", "1"}, kNow},
        {{"2013", "3", "8"}, CalendarMoment{2013, 3, 8, 0, 0, 0}},
        {{"2013", "03", "08"}, CalendarMoment{2013, 3, 8, 0, 0, 0}},
        {{"2012", "2", "29"}, CalendarMoment{2012, 2, 29, 0, 0, 0}},
    };
    for (const Case& c : dates) {
        EXPECT_EQ(datePickerPreset(c.args[0], c.args[1], c.args[2], kNow), c.preset)
            << c.args[0] << "-" << c.args[1] << "-" << c.args[2];
    }
    // The refusal limits lie one above the real ones: 24 and 60 are let through, yet make no time
    // and so give now. A good time keeps the current date and sets the seconds to 0.
    const Case times[] = {
        {{"25", "0"}, std::nullopt},
        {{"0", "61"}, std::nullopt},
        {{"24", "60"}, kNow},
        {{"", ""}, kNow},
        {{"8", "5"}, CalendarMoment{2027, 1, 2, 8, 5, 0}},
        {{"23", "59"}, CalendarMoment{2027, 1, 2, 23, 59, 0}},
        {{"-1", "5"}, kNow},
    };
    for (const Case& c : times) {
        EXPECT_EQ(timePickerPreset(c.args[0], c.args[1], kNow), c.preset)
            << c.args[0] << ":" << c.args[1];
    }
}

TEST(PickerArguments, PanelFramesFollowTheirView) {
    // The panel is 202 high with a margin of 20 below it: 480 - 20 - 202 = 258. At a height of 210
    // the margin is given up, leaving 210 - 202 = 8, and at 100 the panel shrinks to the view.
    const struct {
        Size view;
        Rect panel;
    } cases[] = {
        {{320, 480}, {0, 258, 320, 202}},  // the classic phone frames
        {{480, 320}, {0, 98, 480, 202}},  {{360, 640}, {0, 418, 360, 202}},  // a larger screen
        {{320, 210}, {0, 8, 320, 202}},  // a low sibling: no room for the margin
        {{320, 100}, {0, 0, 320, 100}},  // lower than the panel
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DatePicker::phoneFrame(c.view), c.panel) << c.view.width << "x" << c.view.height;
    }
}

class ControlPage : public ::testing::Test {
  protected:
    ControlPage() { platform().datePanels = &panels; }
    // Declared before the harness, so it outlives the plug-in that uses it.
    testing::ScriptedDatePanels panels;
    PluginHarness harness{"uexControl"};
};

std::string dateAnswer(const std::string& json) {
    return textCallback("uexControl.cbOpenDatePicker", 0, 1, json);
}

TEST_F(ControlPage, ErrorsOpenNothing) {
    EXPECT_EQ(harness.call("openDatePicker", {"2012", "13", "1"}),
              std::vector<std::string>{errorStatement(0, 1050101, "参数错误")});
    EXPECT_EQ(harness.call("openTimePicker", {"25", "0"}),
              std::vector<std::string>{errorStatement(0, 1050201, "参数错误")});
    // The history also keeps panels that have closed, so this rules out one that opened only
    // briefly.
    EXPECT_TRUE(panels.history().empty());
}

TEST_F(ControlPage, DoneAnswersTheMomentAndCancelNothing) {
    EXPECT_TRUE(harness.call("openDatePicker", {"2013", "3", "8"}).empty());
    ASSERT_TRUE(panels.open());
    EXPECT_EQ(panels.open()->mode, DatePanelMode::Date);
    EXPECT_EQ(panels.open()->preset, (CalendarMoment{2013, 3, 8, 0, 0, 0}));
    // The panel's place lies at the bottom of the page's own view.
    View* place = panels.open()->place;
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->superview(), &harness.view());
    EXPECT_EQ(place->frame(), (Rect{0, 258, 320, 202}));

    harness.page().clearStatements();
    ASSERT_TRUE(panels.answer(CalendarMoment{2013, 3, 9, 7, 30, 0}));
    EXPECT_EQ(harness.page().statements(),
              std::vector<std::string>{dateAnswer(
                  R"({"year":2013,"month":3,"day":9,"hour":7,"minute":30,"second":0})")});
    EXPECT_FALSE(panels.open());
    // The place is a view added for the panel; it has to leave the page along with it.
    EXPECT_TRUE(harness.view().subviews().empty());

    harness.call("openTimePicker", {"8", "5"});
    EXPECT_EQ(panels.open()->mode, DatePanelMode::Time);
    harness.page().clearStatements();
    ASSERT_TRUE(panels.answer(std::nullopt));
    EXPECT_TRUE(harness.page().statements().empty());
    EXPECT_FALSE(panels.open());
}

TEST_F(ControlPage, ASecondOpenReplacesThePanelAndAPageChangeClosesIt) {
    harness.call("openDatePicker", {"2013", "3", "8"});
    harness.call("openTimePicker", {"8", "5"});
    // The replaced panel stays in the history, while the page holds only the new panel's place.
    ASSERT_EQ(panels.history().size(), 2u);
    ASSERT_TRUE(panels.open());
    EXPECT_EQ(panels.open()->mode, DatePanelMode::Time);
    EXPECT_EQ(harness.view().subviews().size(), 1u);
    harness.page().clearStatements();
    // The answer must go to the time callback, not to that of the replaced date panel. It carries
    // the date fields too, though only a time was asked for.
    ASSERT_TRUE(panels.answer(CalendarMoment{2027, 1, 2, 8, 6, 0}));
    EXPECT_EQ(harness.page().statements(),
              std::vector<std::string>{textCallback(
                  "uexControl.cbOpenTimePicker", 0, 1,
                  R"({"year":2027,"month":1,"day":2,"hour":8,"minute":6,"second":0})")});

    harness.call("openDatePicker", {"", "", ""});
    harness.view().meUExManager->clean();
    EXPECT_FALSE(panels.open());
    EXPECT_TRUE(harness.view().subviews().empty());
}

TEST_F(ControlPage, TheOpenPanelFollowsTheDeviceAndOnlyItListens) {
    harness.call("openDatePicker", {"2013", "3", "8"});
    // Valid only while the panel is open, so the frame is read before the answer below closes it.
    View* place = panels.open()->place;
    // The view is resized before the notification is posted, because the panel takes its new frame
    // from the view's size at that moment.
    harness.view().setFrame(Rect{0, 0, 480, 320});
    DeviceOrientationNotifications::shared().postDidChange(3);
    EXPECT_EQ(place->frame(), (Rect{0, 98, 480, 202}));
    ASSERT_TRUE(panels.answer(std::nullopt));
    // Closed, and then gone with its page: a turn reaches neither (the sanitizers would
    // see a listener left behind).
    DeviceOrientationNotifications::shared().postDidChange(1);
    harness.call("openDatePicker", {"2013", "3", "8"});
}

TEST(TabletPicker, APopoverAtTheLastTap) {
    testing::TestPlatform test;
    testing::ScriptedDatePanels panels;
    platform().datePanels = &panels;
    // This size selects the tablet's popover, so it is set before the view and its plug-in exist.
    AppEnvironment::current().setDevice({768, 1024});
    {
        // The view lives in an inner block so that the checks after it can see its tap watch and
        // its panel gone.
        EBrowserView view(Rect{0, 0, 768, 1004}, nullptr, nullptr, nullptr, "root",
                          F_EBRW_VIEW_TYPE_MAIN, nullptr);
        EUExBase& plugin = *view.meUExManager->plugin("uexControl");
        // Watching starts with the plug-in, not with the first open; otherwise the tap that leads
        // to an open would be missed.
        EXPECT_EQ(panels.watches(), 1);
        plugin.doAction(Command{"uexControl", "openTimePicker", Arguments({"8", "5"})});
        ASSERT_TRUE(panels.open());
        EXPECT_EQ(panels.open()->anchor, &view);
        // No tap has been seen yet, so the anchor point is still 0. After the tap at 100, 250 the
        // next open uses that point.
        EXPECT_EQ(panels.open()->x, 0);
        ASSERT_TRUE(panels.tap(100, 250));
        plugin.doAction(Command{"uexControl", "openDatePicker", Arguments({"", "", ""})});
        EXPECT_EQ(panels.open()->x, 100);
        EXPECT_EQ(panels.open()->y, 250);
        EXPECT_TRUE(view.subviews().empty());
    }
    EXPECT_EQ(panels.watches(), 0);
    EXPECT_FALSE(panels.open());
}

// Leading zeros may be left out, but a missing part, a sign, trailing text or an impossible date
// is refused. Unlike the picker's arguments, nothing here falls back to now: 24:00 gives no value.
// Writing pads again, so the year 33 becomes 0033.
TEST(CalendarText, StrictAboutTheCalendarLenientAboutDigits) {
    EXPECT_EQ(parseDateText("2013-3-8"), (CalendarMoment{2013, 3, 8, 0, 0, 0}));
    EXPECT_FALSE(parseDateText("2013-2-30"));
    EXPECT_FALSE(parseDateText("2013-02"));
    EXPECT_FALSE(parseDateText("2013--8"));
    EXPECT_FALSE(parseDateText("0-1-1"));
    EXPECT_FALSE(parseDateText("2013-3-8x"));
    EXPECT_EQ(parseTimeText("8:5", kNow), (CalendarMoment{2027, 1, 2, 8, 5, 0}));
    EXPECT_FALSE(parseTimeText("24:00", kNow));
    EXPECT_FALSE(parseTimeText("+8:5", kNow));
    EXPECT_EQ(dateText({33, 3, 8, 0, 0, 0}), "0033-03-08");
    EXPECT_EQ(timeText({1, 1, 1, 8, 5, 0}), "08:05");
}

}  // namespace
}  // namespace tessera
