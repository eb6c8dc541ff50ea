#pragma once

#include <adwaita.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/gtk/ModalScreens.h"
#include "platform/Dialogs.h"

namespace tessera::gtk {

// One dialog on screen, as tools that drive the dialogs see it (the end-to-end test
// automation). The widgets stay valid while the dialog is registered: it is registered
// when it is presented and leaves the registry before it is destroyed.
struct ShownDialog {
    AdwMessageDialog* dialog = nullptr;
    GtkEntry* entry = nullptr;  // the text field, for dialogs that have one
    std::string title;
    std::string message;
    // The button labels as the page gave them, in order; a button's response id is its
    // index.
    std::vector<std::string> labels;
};

// Alerts and action sheets as libadwaita message dialogs, modal to the application
// window. Each dialog on screen is listed in the modal screens given, when there are.
class AdwDialogs final : public Dialogs {
  public:
    explicit AdwDialogs(GtkWindow* parent, ModalScreens* screens = nullptr);
    ~AdwDialogs() override;
    AdwDialogs(const AdwDialogs&) = delete;
    AdwDialogs& operator=(const AdwDialogs&) = delete;

    void setParent(GtkWindow* parent) { parent_ = parent; }

    std::unique_ptr<DialogHandle> showAlert(const AlertRequest& request,
                                            AlertCallback callback) override;
    std::unique_ptr<DialogHandle> showActionSheet(const ActionSheetRequest& request,
                                                  ActionSheetCallback callback) override;

    // The dialogs on screen, oldest first. Answering or dismissing one changes the list.
    const std::vector<const ShownDialog*>& shownDialogs() const;

    // Shared with the dialog handles, which may outlive this object.
    struct Registry;

  private:
    GtkWindow* parent_;
    ModalScreens* screens_;
    std::shared_ptr<Registry> registry_;
};

}  // namespace tessera::gtk
