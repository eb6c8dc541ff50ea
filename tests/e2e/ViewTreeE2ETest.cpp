// The GTK mirror of the view tree: frames, order, hidden views, colours and transitions
// as they appear on screen.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "RunUntil.h"
#include "app/Screenshot.h"
#include "backends/gtk/GtkViewPeer.h"
#include "view/View.h"

namespace tessera {
namespace {

// Renders a small tree of real GTK widgets to a picture and compares single pixels with the
// expected colours. The fixture puts a full-size red view and a blue view over its bottom-right
// quarter into a white root, shown in an undecorated window. Each test changes the tree, runs the
// main loop so that GTK can draw the change, and then samples points where the views overlap or
// leave the root bare.
struct Pixel {
    int r, g, b;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

class ViewTreeE2ETest : public ::testing::Test {
  protected:
    void SetUp() override {
        gtk_init();
        gtk::installViewPeers();
        root = std::make_unique<View>(Rect{0, 0, 100, 100});
        root->setBackgroundColor({1, 1, 1, 1});
        red = std::make_unique<View>(Rect{0, 0, 100, 100});
        red->setBackgroundColor({1, 0, 0, 1});
        blue = std::make_unique<View>(Rect{50, 50, 50, 50});
        blue->setBackgroundColor({0, 0, 1, 1});
        root->addSubview(*red);
        root->addSubview(*blue);
        window = GTK_WINDOW(gtk_window_new());
        gtk_window_set_decorated(window, FALSE);
        gtk_window_set_child(window, gtk::widgetForView(*root));
        gtk_window_present(window);
        ASSERT_TRUE(
            testing::runLoopUntil([&] { return gtk_widget_get_mapped(gtk::widgetForView(*root)); },
                                  std::chrono::seconds(10)));
        // Mapped does not yet mean drawn, so the loop runs a little longer before the first
        // sample.
        testing::runLoopFor(std::chrono::milliseconds(100));
    }

    void TearDown() override {
        // The window goes first, while the views behind its widgets still exist; the children go
        // before the root that refers to them.
        gtk_window_destroy(window);
        blue.reset();
        red.reset();
        root.reset();
        // The factory is global state: left in place, it would also serve views made by later
        // tests in this process.
        View::setPeerFactory(nullptr);
    }

    Pixel pixelAt(int x, int y) {
        std::string error;
        auto texture = app::renderWidget(GTK_WIDGET(window), &error);
        EXPECT_TRUE(texture) << error;
        if (!texture) {
            // No real channel is negative, so a failed rendering matches none of the expected
            // colours.
            return {-1, -1, -1};
        }
        int width = gdk_texture_get_width(texture.get());
        int height = gdk_texture_get_height(texture.get());
        std::vector<guchar> data(static_cast<size_t>(width) * height * 4);
        gdk_texture_download(texture.get(), data.data(), static_cast<gsize>(width) * 4);
        // Four bytes a pixel, rows without padding: in a picture 100 wide, (75, 75) starts at byte
        // (75 * 100 + 75) * 4 = 30300.
        const guchar* p = &data[(static_cast<size_t>(y) * width + x) * 4];
        // Cairo order: B, G, R, A in memory on little-endian machines.
        return {p[2], p[1], p[0]};
    }

    std::unique_ptr<View> root;
    std::unique_ptr<View> red;
    std::unique_ptr<View> blue;
    GtkWindow* window = nullptr;
};

const Pixel kRed{255, 0, 0};
const Pixel kBlue{0, 0, 255};
const Pixel kWhite{255, 255, 255};

TEST_F(ViewTreeE2ETest, ChildrenAppearAtTheirFramesInTheirOrder) {
    EXPECT_EQ(pixelAt(10, 10), kRed);
    EXPECT_EQ(pixelAt(75, 75), kBlue);

    root->bringSubviewToFront(*red);
    testing::runLoopFor(std::chrono::milliseconds(50));
    EXPECT_EQ(pixelAt(75, 75), kRed);

    // Hiding red uncovers both the root at (10, 10) and blue, which lay beneath it.
    red->setHidden(true);
    testing::runLoopFor(std::chrono::milliseconds(50));
    EXPECT_EQ(pixelAt(10, 10), kWhite);
    EXPECT_EQ(pixelAt(75, 75), kBlue);

    blue->setFrame(Rect{0, 0, 20, 20});
    testing::runLoopFor(std::chrono::milliseconds(50));
    EXPECT_EQ(pixelAt(10, 10), kBlue);
    EXPECT_EQ(pixelAt(75, 75), kWhite);

    blue->removeFromSuperview();
    testing::runLoopFor(std::chrono::milliseconds(50));
    EXPECT_EQ(pixelAt(10, 10), kWhite);
}

TEST_F(ViewTreeE2ETest, TransitionsAnimateFromTheOldPictureAndKeepTheirFinalState) {
    // A long duration keeps the first frames clearly inside the animation on a busy
    // machine; the real transitions take 0.2 s.
    for (TransitionKind kind :
         {TransitionKind::PushFromRight, TransitionKind::Fade, TransitionKind::FlipFromLeft}) {
        Pixel before = pixelAt(75, 75);
        // The views swap places each round, so (75, 75), which both cover, changes colour every
        // time: red, blue, then red.
        View* back = root->subviews().front();
        root->bringSubviewToFront(*back);
        root->playTransition(Transition{kind, 1.5});
        testing::runLoopFor(std::chrono::milliseconds(150));
        Pixel early = pixelAt(75, 75);
        Pixel final = back == red.get() ? kRed : kBlue;
        EXPECT_NE(early, final) << "the new picture appeared at once";
        // After 150 of 1500 ms, a linear fade has moved a channel by about 26 of 255, within the
        // 40 allowed.
        EXPECT_NEAR(early.r, before.r, 40) << "transition " << static_cast<int>(kind);
        EXPECT_NEAR(early.b, before.b, 40);
        // With the 150 ms before, this passes the 1500 ms duration.
        testing::runLoopFor(std::chrono::milliseconds(1500));
        EXPECT_EQ(pixelAt(75, 75), final) << "the final state is kept";
    }
}

}  // namespace
}  // namespace tessera
