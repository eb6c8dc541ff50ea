#include "backends/gtk/GLibMainLoop.h"

#include <gio/gio.h>

#include "backends/gtk/NestedWait.h"
#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"
#include "util/Log.h"

namespace tessera::gtk {

namespace {

// A timer's GLib source; destroying it removes the source, so a timer never calls back
// into an object that has gone.
class GLibTimerSource final : public TimerSource {
  public:
    GLibTimerSource(std::chrono::milliseconds interval, TimerRepeat repeat,
                    std::function<void()> callback)
        : source_(repeat == TimerRepeat::Repeating
                      ? OwnedSource::repeating(
                            interval,
                            [callback = std::move(callback)] {
                                callback();
                                return true;
                            },
                            nullptr)
                      : OwnedSource::timeout(interval, std::move(callback), nullptr)) {}

  private:
    OwnedSource source_;
};

std::string schemeOf(const std::string& url) {
    GUniqueString scheme(g_uri_parse_scheme(url.c_str()));
    return scheme ? scheme.get() : "";
}

}  // namespace

Timer GLibMainLoop::startTimer(std::chrono::milliseconds interval, TimerRepeat repeat,
                               std::function<void()> callback) {
    return Timer(std::make_unique<GLibTimerSource>(interval, repeat, std::move(callback)));
}

void GLibMainLoop::postToMainThread(std::function<void()> callback) {
    // Always a new source, never g_main_context_invoke: that runs the work at once when
    // called on the main thread, and posted work must never run inside its poster.
    runSoon(std::move(callback), G_PRIORITY_DEFAULT, nullptr);
}

int GLibMainLoop::nestedWaitDepth() const {
    return NestedWait::depth();
}

bool GLibMainLoop::openUrl(const std::string& url) {
    GErrorOut error;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out())) {
        consoleLog(std::string("cannot open the address with the system: ") + error.message());
        return false;
    }
    return true;
}

bool GLibMainLoop::canOpenUrl(const std::string& url) const {
    std::string scheme = schemeOf(url);
    if (scheme.empty()) {
        return false;
    }
    auto info = adoptGRef(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
    return static_cast<bool>(info);
}

}  // namespace tessera::gtk
