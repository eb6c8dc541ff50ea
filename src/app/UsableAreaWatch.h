#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "browser/KeyboardNotifications.h"
#include "browser/UsableAreaKeyboard.h"
#include "platform/MainLoop.h"
#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"
#include "util/Geometry.h"

namespace tessera {
class EBrowserController;
}

namespace tessera::app {

// The on-screen keyboard of a phone shell shows as a shrinking usable area of the
// window: the shell hands the window its bounds with every configuration (GDK's
// compute-size). Desktops without such a keyboard never shrink them, and nothing is
// posted there.
class UsableAreaWatch {
  public:
    // Watches the presented window; `controller` gives the controller whose pages hear it
    // (none once the application goes).
    UsableAreaWatch(GtkWindow* window, MainLoop& loop,
                    std::function<EBrowserController*()> controller);
    ~UsableAreaWatch();
    UsableAreaWatch(const UsableAreaWatch&) = delete;
    UsableAreaWatch& operator=(const UsableAreaWatch&) = delete;

    void stop();

  private:
    static void onComputeSize(GdkToplevel*, GdkToplevelSize* size, gpointer data);
    void usableAreaChanged();

    MainLoop& loop_;
    std::function<EBrowserController*()> controller_;
    SignalConnection computeSize_;
    Size usableArea_;
    Timer usableAreaTimer_;
    UsableAreaKeyboard keyboard_{KeyboardNotifications::shared()};
};

}  // namespace tessera::app
