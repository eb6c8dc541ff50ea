#pragma once

#include <gio/gio.h>

#include "platform/AppControl.h"

namespace tessera::gtk {

// Ends the GApplication with a status and clears WebKit's response caches.
class GtkAppControl final : public AppControl {
  public:
    explicit GtkAppControl(GApplication* application) : application_(application) {}

    void quit(int status) override;
    void clearWebCache() override;

    // The status the application asked to end with (0 when it did not ask).
    int requestedStatus() const { return status_; }

  private:
    GApplication* application_;
    int status_ = 0;
};

}  // namespace tessera::gtk
