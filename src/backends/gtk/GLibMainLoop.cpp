#include "backends/gtk/GLibMainLoop.h"

#include <gio/gio.h>

#include "backends/gtk/NestedWait.h"
#include "util/GLibPtr.h"
#include "util/Log.h"

namespace tessera::gtk {

namespace {

// Owns one GLib timeout; destroying it removes the source, so a timer never calls back
// into an object that has gone.
class GLibTimerSource final : public TimerSource {
  public:
    GLibTimerSource(std::chrono::milliseconds interval, TimerRepeat repeat,
                    std::function<void()> callback)
        : repeat_(repeat), callback_(std::move(callback)) {
        auto ms = interval.count() < 0 ? 0 : static_cast<guint>(interval.count());
        id_ = g_timeout_add_full(G_PRIORITY_DEFAULT, ms, &GLibTimerSource::fire, this, nullptr);
    }
    ~GLibTimerSource() override {
        if (id_) {
            g_source_remove(id_);
        }
    }

  private:
    static gboolean fire(gpointer data) {
        auto* self = static_cast<GLibTimerSource*>(data);
        bool repeating = self->repeat_ == TimerRepeat::Repeating;
        if (!repeating) {
            // The callback may destroy this source (by stopping its Timer); the id must be
            // cleared first so the destructor does not remove a finished source.
            self->id_ = 0;
        }
        auto callback = self->callback_;
        callback();
        return repeating ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }

    TimerRepeat repeat_;
    std::function<void()> callback_;
    guint id_ = 0;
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
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    auto* heap = new std::function<void()>(std::move(callback));
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, nullptr);
    g_source_unref(source);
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
