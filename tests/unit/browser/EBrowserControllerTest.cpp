/*
 * Runs a whole browser, built by BrowserStage on test doubles, from its start image through to
 * device rotation. The start tests advance a fake main loop and complete or fail the root page by
 * hand, then look at whether the start image still stands over a hidden main frame. The rotation
 * tests turn the device through the controller and compare the returned answer, the statements the
 * root page received and the resulting frames. Statements pile up in the page, so they are cleared
 * before the step being measured.
 */
#include "browser/EBrowserController.h"

#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "browser/EBrowserToolBar.h"
#include "util/AppEnvironment.h"
#include "util/BUtility.h"
#include "view/ImageView.h"

namespace tessera {
namespace {

using testing::BrowserStage;
using testing::FakeWebContent;

class BrowserController : public ::testing::Test {
  protected:
    // The start image is over when it has left the tree and the main frame shows.
    bool startImageShown(const BrowserStage& stage) const {
        // Both must hold, so a false answer proves only that one of them has ended. Tests that
        // expect false therefore also look at the root's subviews or at the main frame itself.
        return stage.controller->mStartView != nullptr &&
               stage.controller->meBrwMainFrm->isHidden();
    }

    // BrowserStage keeps a reference to its platform. As a fixture member it outlives the stage,
    // which is local to the test body.
    testing::TestPlatform test;
};

TEST_F(BrowserController, BuildsTheStartImageOverTheHiddenMainFrameAndLoadsTheStartPage) {
    BrowserStage stage(test);
    View* root = stage.controller->view();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(root->backgroundColor(), (Color{0, 0, 0, 1}));
    ASSERT_EQ(root->subviews().size(), 2u);
    // The main frame comes later in the list and so lies above the image; only its being hidden
    // lets the image show.
    EXPECT_EQ(root->subviews()[0], stage.controller->mStartView.get());
    EXPECT_EQ(root->subviews()[1], stage.controller->meBrwMainFrm.get());
    EXPECT_TRUE(stage.controller->meBrwMainFrm->isHidden());

    // Main frame > widget container > main widget's container > root window > main view.
    EXPECT_TRUE(stage.rootView().isDescendantOf(*stage.controller->meBrwMainFrm));
    EXPECT_EQ(stage.rootWindow().name(), "root");
    EXPECT_EQ(stage.mainContainer().mwWgt->appId, "main1");
    ASSERT_EQ(stage.rootPage().loads().size(), 1u);
    EXPECT_EQ(stage.rootPage().loads()[0].url, stage.mainIndexUrl());
    // Already true although completeLoad has not run: it tells that the start page was asked for,
    // not that it arrived.
    EXPECT_TRUE(stage.mainContainer().startPageLoaded());
    // A widget without a widgetId is registered, then its start is reported.
    EXPECT_EQ(stage.registrations->calls, (std::vector<std::string>{"wgtRegist main1"}));
}

TEST_F(BrowserController, TheStartImageStaysAtLeastThreeSecondsAndUntilTheFirstPageLoaded) {
    struct Case {
        int loadAtMs;
        int shownUntilMs;
    };
    // The start ends at the later of three seconds and the first load. A load at 1000 ms leaves
    // the image until 3000; a load at 5000 ms, with the minimum long past, ends it there and then.
    for (Case c : {Case{1000, 3000}, Case{5000, 5000}}) {
        // Hides the fixture's platform so that each case starts with its own main loop at zero.
        testing::TestPlatform test;
        BrowserStage stage(test);
        int finished = 0;
        stage.controller->setStartFinishedHandler([&] { ++finished; });

        test.mainLoop.advance(c.loadAtMs);
        EXPECT_TRUE(startImageShown(stage)) << c.loadAtMs;
        ASSERT_TRUE(stage.rootPage().completeLoad());
        // In the first case 3000 > 1000, so the image is still up after the load; in the second
        // 5000 > 5000 is false and completeLoad itself must have removed it.
        EXPECT_EQ(startImageShown(stage), c.shownUntilMs > c.loadAtMs) << c.loadAtMs;

        // In the first case this advances 1999 ms, to 2999 in all, where the image must still
        // show; the single millisecond after it must bring the change.
        test.mainLoop.advance(c.shownUntilMs - c.loadAtMs - 1);
        EXPECT_EQ(startImageShown(stage), c.shownUntilMs > c.loadAtMs) << c.loadAtMs;
        test.mainLoop.advance(1);
        EXPECT_FALSE(startImageShown(stage)) << c.loadAtMs;
        EXPECT_EQ(stage.controller->view()->subviews().size(), 1u);
        // Counts the calls rather than setting a flag, because both the load and the timer can end
        // the start and the handler must run just once.
        EXPECT_EQ(finished, 1) << c.loadAtMs;
    }
}

TEST_F(BrowserController, APageErrorEndsTheStartAtOnce) {
    BrowserStage stage(test);
    bool finished = false;
    stage.controller->setStartFinishedHandler([&] { finished = true; });
    // Fails the page with the clock still at zero, so the three-second minimum does not hold back
    // an error.
    stage.rootPage().simulateFail("no such file", stage.mainIndexUrl());
    EXPECT_FALSE(startImageShown(stage));
    EXPECT_TRUE(finished);
    // The timer finds nothing left to do.
    test.mainLoop.advance(3000);
    EXPECT_FALSE(stage.controller->meBrwMainFrm->isHidden());
}

TEST_F(BrowserController, StartPicturesAreDrawnOnlyWhenPresentAndInTheirOwnSize) {
    // A PNG header is all the size reading needs.
    auto png = [](uint32_t width, uint32_t height) {
        std::string bytes = "\x89PNG\r\n\x1a\n";
        // The length is given because the literal begins with zero bytes, at which a plain C
        // string conversion would stop and yield an empty string.
        bytes += std::string("\0\0\0\x0dIHDR", 8);
        for (uint32_t value : {width, height}) {
            // Writes the most significant byte first, as PNG does: 320 is 0x140 and becomes 00 00
            // 01 40.
            for (int shift = 24; shift >= 0; shift -= 8) {
                bytes += static_cast<char>((value >> shift) & 0xFF);
            }
        }
        return bytes + std::string(13, '\0');
    };
    test.writeBundleFile("img/startup-bg-middle.png", png(320, 460));
    test.writeBundleFile("img/water-mark-middle.png", png(100, 30));
    test.writeBundleFile("img/startup-fg-low.png", "not a picture");
    test.writeBundleFile("Info.json", "{}");
    BrowserStage stage(test);

    const auto& pictures = stage.controller->mStartView->subviews();
    // Three picture files were written, but the one without a PNG header adds no view.
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0]->frame(), (Rect{0, 0, 320, 460}));
    EXPECT_EQ(static_cast<ImageView*>(pictures[0])->imagePath(),
              test.bundle() + "/img/startup-bg-middle.png");
    // The water mark keeps its own 100 by 30 size and sits at the bottom left: 480 - 30 = 450.
    EXPECT_EQ(pictures[1]->frame(), (Rect{0, 450, 100, 30}));
}

TEST_F(BrowserController, TheToolBarExistsOnlyWhenTheMainWidgetShowsItsSpace) {
    {
        // Only this stage turns the setting off; the second one leaves the element out and gets a
        // bar, so showing it is the default.
        BrowserStage stage(test, "<showMySpace>false</showMySpace>");
        EXPECT_EQ(stage.controller->meBrwMainFrm->meBrwToolBar, nullptr);
        stage.controller->meBrwMainFrm->setHorizontalFrame();  // nothing to move
    }
    testing::TestPlatform other;
    BrowserStage stage(other);
    EBrowserToolBar* bar = stage.controller->meBrwMainFrm->meBrwToolBar.get();
    ASSERT_NE(bar, nullptr);
    // The bar touches the right edge, 320 - 33 = 287, and its top is at 0.79 of the height, 480 *
    // 0.79 = 379.2. Turned to landscape the same rule gives 447 and 252.8.
    EXPECT_EQ(bar->frame(), (Rect{287, 379.2, 33, 33}));
    EXPECT_TRUE(bar->barbtn->hasTapHandler());
    EXPECT_EQ(bar->barbtn->imagePath(), other.bundle() + "/img/w_n.png");
    // Above the widget container.
    EXPECT_EQ(stage.controller->meBrwMainFrm->subviews().back(), bar);
}

// Orientation masks: 1 portrait only; 15 every orientation; device orientations 1 to 4
// are portrait, upside down, landscape left (home button right, bit 8) and landscape
// right (home button left, bit 2).
TEST_F(BrowserController, TheFrontWidgetsMaskDecidesRotationAndTheOrientationEvent) {
    struct Case {
        const char* mask;
        int device;
        bool rotates;
        const char* event;
    };
    // A mask is a sum of orientation bits. Mask 5 is 1 + 4, portrait and upside down, so device
    // orientation 2 turns and the page hears its bit, 4. Mask 1 refuses both landscape positions,
    // and a null event means the page must hear nothing.
    const Case cases[] = {
        {"1", 4, false, nullptr},
        {"1", 3, false, nullptr},
        {"15", 4, true,
         "if(uexDevice.onOrientationChange!=null){uexDevice.onOrientationChange(2);}"},
        {"15", 3, true,
         "if(uexDevice.onOrientationChange!=null){uexDevice.onOrientationChange(8);}"},
        {"5", 2, true,
         "if(uexDevice.onOrientationChange!=null){uexDevice.onOrientationChange(4);}"},
        {"15", 5, false, nullptr},  // face up turns nothing
    };
    for (const Case& c : cases) {
        testing::TestPlatform test;
        BrowserStage stage(test, std::string("<orientation>") + c.mask + "</orientation>");
        ASSERT_TRUE(stage.rootPage().completeLoad());
        // Lets the start image end, so that the turn is measured on a browser in normal use; the
        // next line then drops what loading sent.
        test.mainLoop.advance(3000);
        stage.rootPage().clearStatements();

        EXPECT_EQ(stage.controller->setDeviceOrientation(c.device), c.rotates)
            << c.mask << c.device;
        // Stays empty for a refused turn, so the comparison also proves that the page was told
        // nothing.
        std::vector<std::string> expected;
        if (c.event) {
            expected.push_back(c.event);
        }
        EXPECT_EQ(stage.rootPage().statements(), expected) << c.mask << c.device;
        // Upside down is a turn that was allowed but keeps the portrait size, so having rotated is
        // not enough to expect 480 by 320.
        bool landscape = c.rotates && (c.device == 3 || c.device == 4);
        EXPECT_EQ(stage.controller->screenSize(), landscape ? (Size{480, 320}) : (Size{320, 480}));
        EXPECT_EQ(stage.rootView().frame().width, landscape ? 480 : 320);
        EXPECT_EQ(stage.controller->meBrwMainFrm->meBrwToolBar->frame(),
                  landscape ? (Rect{447, 252.8, 33, 33}) : (Rect{287, 379.2, 33, 33}));
    }
}

TEST_F(BrowserController, NoRotationWithoutAWidgetInFrontOrWhileTheKeyboardHoldsABottomView) {
    BrowserStage stage(test, "<orientation>15</orientation>");
    EBrowserWindow& root = stage.rootWindow();
    EBrowserView& bottom = root.openSlibing(SiblingSide::Bottom, 40);
    // Sets both keyboard flags on the bottom view. Even portrait, which mask 15 allows, is then
    // refused, and clearing the flags brings rotation back.
    bottom.mFlag |= F_EBRW_VIEW_FLAG_KEYBOARD_MOVED | F_EBRW_VIEW_FLAG_KEYBOARD_LOCK;
    EXPECT_FALSE(stage.controller->shouldAutorotateToInterfaceOrientation(1));
    EXPECT_FALSE(stage.controller->setDeviceOrientation(4));

    bottom.mFlag = 0;
    EXPECT_TRUE(stage.controller->shouldAutorotateToInterfaceOrientation(4));
    // With the main container out of the tree no widget is in front, so there is no mask to ask
    // and the answer is no.
    stage.mainContainer().removeFromSuperview();
    EXPECT_FALSE(stage.controller->shouldAutorotateToInterfaceOrientation(1));
}

TEST_F(BrowserController, EachTurnIsOneQuarterAndOneOrientationChangeEitherWay) {
    struct Case {
        QuarterTurn turn;
        std::vector<int> orientations;
        std::vector<int> bits;
    };
    // Four quarter turns come full circle from portrait. Turning right passes through 4, 2, 3 and
    // 1, turning left through 3, 2, 4 and 1; the bits are the same positions as the page hears
    // them.
    const Case cases[] = {
        {QuarterTurn::Right, {4, 2, 3, 1}, {2, 4, 8, 1}},
        {QuarterTurn::Left, {3, 2, 4, 1}, {8, 4, 2, 1}},
    };
    for (const Case& c : cases) {
        testing::TestPlatform test;
        BrowserStage stage(test, "<orientation>15</orientation>");
        ASSERT_TRUE(stage.rootPage().completeLoad());
        for (size_t i = 0; i < 4; ++i) {
            // Leaves only this turn's statements to compare, so an extra event for a position in
            // between would make the list too long.
            stage.rootPage().clearStatements();
            EXPECT_TRUE(stage.controller->rotateDevice(c.turn));
            EXPECT_EQ(stage.controller->interfaceOrientation(), c.orientations[i]);
            // The page hears the one orientation the device turned to, and nothing between.
            EXPECT_EQ(stage.rootPage().statementsContaining({"onOrientationChange"}),
                      (std::vector<std::string>{"if(uexDevice.onOrientationChange!=null){uexDevice."
                                                "onOrientationChange(" +
                                                std::to_string(c.bits[i]) + ");}"}))
                << i;
        }
    }
}

// The device is what the profile says whichever way it is held: a tall phone turned on
// its side is no tablet, and it reports its own screen, upright, as phones do; only the
// views take the turned shape. A phone started in landscape is the same phone.
TEST_F(BrowserController, TurningAPhoneKeepsItsClassAndScreen) {
    for (DeviceProfile profile : {DeviceProfile{412, 915}, DeviceProfile{915, 412}}) {
        testing::TestPlatform test;
        // Has to come before the stage, whose constructor builds the controller's views on this
        // device.
        AppEnvironment::current().setDevice(profile);
        BrowserStage stage(test, "<orientation>15</orientation>");
        const bool startsInLandscape = profile.width > profile.height;
        for (int turn = 0; turn < 2; ++turn) {
            // The first pass sees the starting position and the second the turned one. For 412 by
            // 915 this gives false, then true; for 915 by 412 it gives true, then false.
            const bool landscape = startsInLandscape == (turn == 0);
            EXPECT_FALSE(BUtility::isIpad()) << profile.width << " turn " << turn;
            EXPECT_EQ(BUtility::getScreenWAndH(), "412*915");
            EXPECT_EQ(BUtility::getScreenWidth(), 412);
            EXPECT_EQ(BUtility::getScreenHeight(), 915);
            const Rect expected = landscape ? Rect{0, 0, 915, 412} : Rect{0, 0, 412, 915};
            EXPECT_EQ(stage.controller->view()->frame(), expected) << profile.width << turn;
            EXPECT_EQ(stage.rootView().frame().size(), expected.size()) << profile.width << turn;
            // The phone's bar, 33 points, inside the screen.
            const Rect bar = stage.controller->meBrwMainFrm->meBrwToolBar->frame();
            EXPECT_EQ(bar.width, 33);
            EXPECT_LE(bar.y + bar.height, expected.height) << profile.width << turn;
            EXPECT_LE(bar.x + bar.width, expected.width) << profile.width << turn;
            // Prepares the next pass; after the last pass the turn need only succeed.
            ASSERT_TRUE(stage.controller->rotateDevice(QuarterTurn::Right));
        }
    }
}

// Started in landscape, the application lays out on the landscape screen with the bar
// at its landscape place, and goes back to the portrait place when turned upright.
TEST_F(BrowserController, ALandscapeStartPutsTheToolBarOnTheScreen) {
    struct Case {
        DeviceProfile profile;
        Rect landscapeBar;
        Rect portraitBar;
    };
    // The bar's left edge is the width less its size, 1024 - 66 = 958. Its top is a share of the
    // height: 0.79 on the small screen, 320 * 0.79 = 252.8, but 0.69 on the large one, 768 * 0.69
    // = 529.92.
    const Case cases[] = {
        {{480, 320}, {447, 252.8, 33, 33}, {287, 379.2, 33, 33}},
        {{1024, 768}, {958, 529.92, 66, 66}, {702, 706.56, 66, 66}},
    };
    for (const Case& c : cases) {
        testing::TestPlatform test;
        AppEnvironment::current().setDevice(c.profile);
        BrowserStage stage(test, "<orientation>15</orientation>");
        // A landscape start counts as orientation 4, so the later change to 1 is a real turn that
        // must move the bar.
        EXPECT_EQ(stage.controller->interfaceOrientation(), 4);
        EXPECT_EQ(stage.controller->view()->frame(),
                  (Rect{0, 0, double(c.profile.width), double(c.profile.height)}));
        EBrowserToolBar* bar = stage.controller->meBrwMainFrm->meBrwToolBar.get();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->frame(), c.landscapeBar);
        ASSERT_TRUE(stage.controller->setDeviceOrientation(1));
        EXPECT_EQ(bar->frame(), c.portraitBar);
    }
}

}  // namespace
}  // namespace tessera
