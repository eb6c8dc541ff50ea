/*
 * Asks feedbackd over D-Bus for one feedback event per pulse and logs the pulse when that fails.
 * pulse() sends through trigger() at once if the bus is known, otherwise after an asynchronous
 * lookup whose result is kept. Destruction cancels whatever is pending.
 */
#include "backends/gtk/FeedbackdVibrator.h"

#include <memory>
#include <utility>

#include "util/Log.h"

namespace tessera::gtk {

namespace {

constexpr const char* kFeedbackd = "org.sigxcpu.Feedback";
constexpr const char* kFeedbackdPath = "/org/sigxcpu/Feedback";

void logPulse() {
    consoleLog("uexDevice: vibration pulse (no feedbackd on the session bus)");
}

}  // namespace

FeedbackdVibrator::FeedbackdVibrator(std::string applicationId, GDBusConnection* bus)
    : applicationId_(std::move(applicationId)),
      bus_(bus ? retainGRef(bus) : GRefPtr<GDBusConnection>()),
      cancellable_(adoptGRef(g_cancellable_new())) {}

FeedbackdVibrator::~FeedbackdVibrator() {
    g_cancellable_cancel(cancellable_.get());
}

void FeedbackdVibrator::pulse() {
    if (bus_) {
        trigger();
        return;
    }
    // The bus is found once, without blocking; pulses before it is known go to it then.
    struct Pending {
        // Valid only while the cancellable is not cancelled, which is why the request holds its
        // own reference to it.
        FeedbackdVibrator* self;
        GRefPtr<GCancellable> cancellable;
    };
    // Each pulse made before the bus is known starts its own lookup and sends its own event, so
    // three early pulses still give three.
    g_bus_get(
        G_BUS_TYPE_SESSION, cancellable_.get(),
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
            GErrorOut error;
            GRefPtr<GDBusConnection> bus = adoptGRef(g_bus_get_finish(result, error.out()));
            if (g_cancellable_is_cancelled(pending->cancellable.get())) {
                return;
            }
            if (!bus) {
                // The bus stays unset, so the next pulse looks for it again.
                logPulse();
                return;
            }
            pending->self->bus_ = bus;
            pending->self->trigger();
        },
        new Pending{this, cancellable_});
}

// Needs the bus to be set; both callers make sure of it.
void FeedbackdVibrator::trigger() {
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "profile", g_variant_new_string("quiet"));
    // Without auto-start the call fails when feedbackd is not running, which leads to the log
    // line.
    g_dbus_connection_call(
        bus_.get(), kFeedbackd, kFeedbackdPath, kFeedbackd, "TriggerFeedback",
        g_variant_new("(ssa{sv}i)", applicationId_.c_str(), kEvent, &hints, -1), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, cancellable_.get(),
        [](GObject* source, GAsyncResult* result, gpointer) {
            GErrorOut error;
            GUniquePtr<GVariant> reply(
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
            // A cancelled call means the vibrator was destroyed, not that feedbackd is missing, so
            // it is not logged.
            if (!reply && !error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                logPulse();
            }
        },
        nullptr);
}

}  // namespace tessera::gtk
