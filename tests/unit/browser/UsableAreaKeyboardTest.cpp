/*
 * Feeds sequences of usable-area sizes to UsableAreaKeyboard and compares the show and hide
 * notifications that come out with the expected ones. Every case gets its own notifier, recorder
 * and detector, so what the detector remembers carries over from step to step but not between
 * cases. The recorder turns each notification into a line of text, so kind, frame and order are
 * checked in one comparison.
 */
#include "browser/UsableAreaKeyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/KeyboardNotifications.h"
#include "util/Format.h"

namespace tessera {
namespace {

class Recorder final : public KeyboardListener {
  public:
    void didShowKeyboard(const Rect& f) override { seen.push_back("show " + text(f)); }
    void didHideKeyboard(const Rect& f) override { seen.push_back("hide " + text(f)); }
    static std::string text(const Rect& f) {
        return format("%g,%g,%g,%g", f.x, f.y, f.width, f.height);
    }
    std::vector<std::string> seen;
};

struct Step {
    Size area;
    bool landscape;
    std::vector<std::string> seen;  // what this step posts
};

// The usable area of a 412 x 915 phone shell with a 32-point top bar (883 usable).
TEST(UsableAreaKeyboard, AShrinkingUsableHeightIsTheKeyboard) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The frame is the strip the area lost: 883 - 583 = 300 points high, starting at y = 583. A
    // hide repeats the frame last shown. A loss of 50 (883 to 833) posts nothing, while 180 does.
    // In landscape that 380 - 200 = 180 becomes the width and the 915 the height.
    const Case cases[] = {
        {"shows and hides",
         {{{412, 883}, false, {}},
          {{412, 583}, false, {"show 0,583,412,300"}},
          {{412, 583}, false, {}},  // the same area again tells nothing
          {{412, 883}, false, {"hide 0,583,412,300"}}}},
        {"changes its height while shown",
         {{{412, 883}, false, {}},
          {{412, 583}, false, {"show 0,583,412,300"}},
          {{412, 533}, false, {"show 0,533,412,350"}},
          {{412, 883}, false, {"hide 0,533,412,350"}}}},
        {"a panel is no keyboard",
         {{{412, 883}, false, {}}, {{412, 833}, false, {}}, {{412, 883}, false, {}}}},
        {"landscape reports in portrait coordinates",
         {{{915, 380}, true, {}},
          {{915, 200}, true, {"show 0,0,180,915"}},
          {{915, 380}, true, {"hide 0,0,180,915"}}}},
        {"a turn starts over and the keyboard goes with it",
         {{{412, 883}, false, {}},
          {{412, 583}, false, {"show 0,583,412,300"}},
          {{915, 380}, true, {"hide 0,583,412,300"}},
          {{915, 380}, true, {}}}},
        {"a taller area is the new screen",
         {{{412, 583}, false, {}},
          {{412, 883}, false, {}},
          {{412, 583}, false, {"show 0,583,412,300"}}}},
        {"empty areas are ignored",
         {{{412, 883}, false, {}},
          {{0, 0}, false, {}},
          {{412, 583}, false, {"show 0,583,412,300"}}}},
    };
    for (const Case& c : cases) {
        KeyboardNotifications notifications;
        Recorder recorder;
        notifications.addListener(&recorder);
        UsableAreaKeyboard keyboard(notifications);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // Each step is compared only with what it posted itself.
            recorder.seen.clear();
            keyboard.usableAreaChanged(c.steps[i].area, c.steps[i].landscape);
            EXPECT_EQ(recorder.seen, c.steps[i].seen) << c.name << ", step " << i;
        }
        notifications.removeListener(&recorder);
    }
}

}  // namespace
}  // namespace tessera
