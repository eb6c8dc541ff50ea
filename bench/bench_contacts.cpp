// The contact picker with a large address book, measured in one run:
//
//   bench contacts.firstPaint      20,000 cards in the contacts folder: milliseconds from
//                                  uexContact.open to the picker's first painted frame
//                                  (reading the cards included).
//   bench contacts.longestStall    the longest the main loop went without turning while
//                                  the picker filled its remaining rows, in milliseconds.
//   bench contacts.ratio           first paint with 100 cards / first paint with 20,000:
//                                  1 means the size of the book costs nothing.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "PageHarness.h"
#include "backends/gtk/GtkContactPicker.h"
#include "bridge/Command.h"
#include "bridge/EUExManager.h"
#include "platform/Platform.h"
#include "plugins/device/Contact.h"

using namespace tessera;
using Clock = std::chrono::steady_clock;

namespace {

void writeCards(int count) {
    std::filesystem::remove_all(Contact::folder());
    std::filesystem::create_directories(Contact::folder());
    for (int i = 0; i < count; ++i) {
        std::ofstream(Contact::folder() + "/" + std::to_string(i) + ".vcf")
            << "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:" << i << "\r\nFN:Person " << i
            << "\r\nTEL;TYPE=main-number;VALUE=text:" << 100000 + i << "\r\nEND:VCARD\r\n";
    }
}

struct Measure {
    double firstPaintMs = 0;
    double longestStallMs = 0;
};

Measure openPicker(testing::PageHarness& harness, EUExBase& plugin) {
    GListModel* toplevels = gtk_window_get_toplevels();
    guint before = g_list_model_get_n_items(toplevels);
    auto begin = Clock::now();
    plugin.doAction(Command{"uexContact", "open", Arguments({})});
    Measure measure;
    // Static: the handler may outlive this call with the window's clock.
    static bool painted;
    painted = false;
    harness.runUntil(
        [&] {
            guint count = g_list_model_get_n_items(toplevels);
            if (count <= before) {
                return false;
            }
            auto* window = static_cast<GtkWidget*>(g_list_model_get_item(toplevels, count - 1));
            GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
            if (clock) {
                g_signal_connect(clock, "after-paint",
                                 G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                     *static_cast<bool*>(data) = true;
                                 }),
                                 &painted);
            }
            g_object_unref(window);
            return clock != nullptr;
        },
        std::chrono::seconds(60));
    harness.runUntil([&] { return painted; }, std::chrono::seconds(60));
    measure.firstPaintMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    // The loop's turns while the rest of the rows are added: a short timer that notes the
    // longest gap between its runs.
    auto last = Clock::now();
    auto end = last + std::chrono::seconds(4);
    harness.runUntil(
        [&] {
            auto now = Clock::now();
            measure.longestStallMs =
                std::max(measure.longestStallMs,
                         std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            return now > end;
        },
        std::chrono::seconds(10));
    plugin.clean();
    return measure;
}

}  // namespace

int main() {
    testing::PageHarness harness;
    gtk::GtkContactPicker picker(harness.window());
    platform().contactPicker = &picker;
    EUExBase* plugin = harness.view().meUExManager->plugin("uexContact");
    if (!plugin) {
        std::fprintf(stderr, "no uexContact plug-in\n");
        return 1;
    }
    writeCards(100);
    Measure small = openPicker(harness, *plugin);
    writeCards(20000);
    Measure large = openPicker(harness, *plugin);
    std::printf("bench contacts.firstPaint %.1f ms\n", large.firstPaintMs);
    std::printf("bench contacts.longestStall %.1f ms\n", large.longestStallMs);
    std::printf("bench contacts.ratio %.3f\n", small.firstPaintMs / large.firstPaintMs);
    return 0;
}
