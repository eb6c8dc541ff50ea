#pragma once

#include <gtk/gtk.h>

#include "platform/Dialogs.h"

namespace tessera::gtk {

// Alerts and action sheets as libadwaita message dialogs, modal to the application
// window.
class AdwDialogs final : public Dialogs {
  public:
    explicit AdwDialogs(GtkWindow* parent) : parent_(parent) {}
    void setParent(GtkWindow* parent) { parent_ = parent; }

    std::unique_ptr<DialogHandle> showAlert(const AlertRequest& request,
                                            AlertCallback callback) override;
    std::unique_ptr<DialogHandle> showActionSheet(const ActionSheetRequest& request,
                                                  ActionSheetCallback callback) override;

  private:
    GtkWindow* parent_;
};

}  // namespace tessera::gtk
