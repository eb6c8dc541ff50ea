#pragma once

#include <gtk/gtk.h>

#include "backends/gtk/ModalScreens.h"
#include "platform/FilePicker.h"

namespace tessera::gtk {

// The file picker as a window of its own, modal to and transient for the application
// window: a black bar with "返回" (back) and "取消" (cancel), the current folder under
// it, and one row per entry with its icon, name, size and date. What it shows and where
// a tap leads is decided by the core's model; this only draws and forwards. A shown
// picker is listed in the modal screens given, when there are: its text is the current
// folder, its labels "返回" (while enabled), "取消" and the rows' names.
class GtkFilePicker final : public FilePicker {
  public:
    explicit GtkFilePicker(GtkWindow* parent, ModalScreens* screens = nullptr)
        : parent_(parent), screens_(screens) {}
    void setParent(GtkWindow* parent) { parent_ = parent; }

    std::unique_ptr<FilePickerHandle> showPicker(FilePickerModel& model,
                                                 FilePickerCallback done) override;

  private:
    GtkWindow* parent_;
    ModalScreens* screens_;
};

}  // namespace tessera::gtk
