/*
 * Sends one D-Bus call to feedbackd for a pulse and logs the pulse when that fails. pulse goes
 * straight to trigger once bus_ is set; before that it asks GLib for the session bus and triggers
 * from the completion. Both asynchronous calls share cancellable_.
 */
#include "backends/gtk/FeedbackdVibrator.h"

#include <memory>
#include <utility>

#include "util/GLibLifetime.h"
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
      bus_(bus ? retainGRef(bus) : GRefPtr<GDBusConnection>()) {}

FeedbackdVibrator::~FeedbackdVibrator() = default;

void FeedbackdVibrator::pulse() {
    if (bus_) {
        trigger();
        return;
    }
    // The bus is found once, without blocking; pulses before it is known go to it then.
    g_bus_get(
        G_BUS_TYPE_SESSION, cancellable_.get(),
        [](GObject*, GAsyncResult* result, gpointer data) {
            GErrorOut error;
            GRefPtr<GDBusConnection> bus = adoptGRef(g_bus_get_finish(result, error.out()));
            // Gives null when the lookup was cancelled, and then the vibrator must not be touched.
            auto* self = completionOwner<FeedbackdVibrator>(data, error.get());
            if (!self) {
                return;
            }
            // bus_ stays null here, so the next pulse asks for the bus again.
            if (!bus) {
                logPulse();
                return;
            }
            self->bus_ = bus;
            self->trigger();
        },
        this);
}

void FeedbackdVibrator::trigger() {
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "profile", g_variant_new_string("quiet"));
    // Without auto-start, a missing service answers with an error instead of being launched, and
    // that error leads to the log line. The builder is used up by g_variant_new and needs no
    // clearing.
    g_dbus_connection_call(
        bus_.get(), kFeedbackd, kFeedbackdPath, kFeedbackd, "TriggerFeedback",
        g_variant_new("(ssa{sv}i)", applicationId_.c_str(), kEvent, &hints, -1), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, cancellable_.get(),
        [](GObject* source, GAsyncResult* result, gpointer) {
            GErrorOut error;
            GUniquePtr<GVariant> reply(
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
            // This callback is given no object, so it can run after the vibrator has gone; a
            // cancelled call just stays silent.
            if (!reply && !wasCancelled(error.get())) {
                logPulse();
            }
        },
        nullptr);
}

}  // namespace tessera::gtk
