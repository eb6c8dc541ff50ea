#pragma once

#include <gio/gio.h>

#include <string>

#include "platform/Vibrator.h"
#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"

namespace tessera::gtk {

// Vibration through feedbackd (org.sigxcpu.Feedback on the session bus): one haptic
// feedback event per pulse, with the quiet profile so it vibrates without a sound. When
// feedbackd is not on the bus the pulse is written to the console instead.
class FeedbackdVibrator final : public Vibrator {
  public:
    // The event every pulse triggers.
    static constexpr const char* kEvent = "message-new-instant";

    // The bus of feedbackd: the session bus when none is given (tests give a private one).
    // The application id names the sender to feedbackd.
    explicit FeedbackdVibrator(std::string applicationId, GDBusConnection* bus = nullptr);
    ~FeedbackdVibrator() override;

    void pulse() override;

  private:
    void trigger();

    std::string applicationId_;
    GRefPtr<GDBusConnection> bus_;
    OwnedCancellable cancellable_;
};

}  // namespace tessera::gtk
