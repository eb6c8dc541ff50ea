#pragma once

#include <gtk/gtk.h>

#include "backends/gtk/ModalScreens.h"
#include "platform/ContactPicker.h"

namespace tessera::gtk {

// The contact picker as a window of its own, modal to and transient for the application
// window: a bar titled "联系人" with "取消", and one row per person with the name and a
// line under it. A shown picker is listed in the modal screens given, when there are:
// its labels are "取消" and the rows' names.
class GtkContactPicker final : public ContactPicker {
  public:
    explicit GtkContactPicker(GtkWindow* parent, ModalScreens* screens = nullptr)
        : parent_(parent), screens_(screens) {}
    void setParent(GtkWindow* parent) { parent_ = parent; }

    std::unique_ptr<ContactPickerHandle> showContactPicker(std::vector<ContactPickerRow> rows,
                                                           ContactPickerCallback done) override;

  private:
    GtkWindow* parent_;
    ModalScreens* screens_;
};

}  // namespace tessera::gtk
