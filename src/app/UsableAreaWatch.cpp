#include "app/UsableAreaWatch.h"

#include <chrono>
#include <utility>

#include "browser/EBrowserController.h"

namespace tessera::app {

UsableAreaWatch::UsableAreaWatch(GtkWindow* window, MainLoop& loop,
                                 std::function<EBrowserController*()> controller)
    : loop_(loop), controller_(std::move(controller)) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (!surface || !GDK_IS_TOPLEVEL(surface)) {
        return;
    }
    computeSize_ = SignalConnection::connect(surface, "compute-size",
                                             G_CALLBACK(&UsableAreaWatch::onComputeSize), this,
                                             G_CONNECT_AFTER);
}

UsableAreaWatch::~UsableAreaWatch() {
    stop();
}

void UsableAreaWatch::stop() {
    computeSize_.disconnect();
    usableAreaTimer_.stop();
}

void UsableAreaWatch::onComputeSize(GdkToplevel*, GdkToplevelSize* size, gpointer data) {
    auto* self = static_cast<UsableAreaWatch*>(data);
    int width = 0;
    int height = 0;
    gdk_toplevel_size_get_bounds(size, &width, &height);
    self->usableArea_ = Size{static_cast<double>(width), static_cast<double>(height)};
    // Told on the next turn of the loop, not inside the size computation: the views that
    // listen ask their pages and wait for the answer.
    if (!self->usableAreaTimer_.isActive()) {
        self->usableAreaTimer_ =
            self->loop_.startTimer(std::chrono::milliseconds(0), TimerRepeat::Once, [self] {
                self->usableAreaTimer_ = Timer();
                self->usableAreaChanged();
            });
    }
}

void UsableAreaWatch::usableAreaChanged() {
    EBrowserController* controller = controller_ ? controller_() : nullptr;
    if (!controller) {
        return;
    }
    const int orientation = controller->interfaceOrientation();
    keyboard_.usableAreaChanged(usableArea_, orientation == 3 || orientation == 4);
}

}  // namespace tessera::app
