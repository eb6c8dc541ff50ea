#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "backends/gtk/ModalListWindow.h"
#include "backends/gtk/ModalScreens.h"
#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"
#include "util/Geometry.h"

namespace tessera::gtk {

// The frame of a tablet's chooser: a popover attached to the page's view, pointing at a
// rectangle of it, with the title and the cancel button above a scrolled list. GTK closes
// it on a tap outside (its autohide); that, like the cancel button and Escape, is a
// cancel. No callback comes after `close`.
class PopoverListFrame {
  public:
    PopoverListFrame(GtkWidget* parent, const Rect& spot, const char* title,
                     const char* cancelLabel, int width, int height,
                     ModalListWindow::Callbacks callbacks);
    ~PopoverListFrame() { close(); }
    PopoverListFrame(const PopoverListFrame&) = delete;
    PopoverListFrame& operator=(const PopoverListFrame&) = delete;

    GtkListBox* list() const { return list_; }
    bool isOpen() const { return popover_ != nullptr; }

    // Pops the popover up, at once when its view is on screen, else as soon as it is
    // (a page may pick while the start image still hides it); `shown` runs then.
    void present(std::function<void()> shown);

    // What GTK does on a tap outside an autohiding popover: it pops it down, which is
    // heard as "closed".
    void tapOutside() {
        if (popover_) {
            gtk_popover_popdown(GTK_POPOVER(popover_.get()));
        }
    }

    std::string placement() const {
        return popover_ ? popoverPlacement(GTK_POPOVER(popover_.get())) : "closed";
    }

    // Hides the popover when it is still shown; it leaves its parent from an idle callback,
    // since this may run inside GTK's own hiding of it ("closed").
    void close();

  private:
    void popUp();
    static void onParentMapped(GtkWidget*, gpointer data);

    // The callbacks run from copies: an answer may destroy the frame along with its owner.
    static void onCancel(GtkButton*, gpointer data) {
        std::function<void()> cancelled =
            static_cast<PopoverListFrame*>(data)->callbacks_.cancelled;
        cancelled();
    }
    static void onClosed(GtkPopover*, gpointer data) {
        std::function<void()> cancelled =
            static_cast<PopoverListFrame*>(data)->callbacks_.cancelled;
        cancelled();
    }
    static void onRow(GtkListBox*, GtkListBoxRow* row, gpointer data) {
        const int index = gtk_list_box_row_get_index(row);
        if (index >= 0) {
            std::function<void(size_t)> activated =
                static_cast<PopoverListFrame*>(data)->callbacks_.rowActivated;
            activated(static_cast<size_t>(index));
        }
    }

    ModalListWindow::Callbacks callbacks_;
    GRefPtr<GtkWidget> popover_;
    GtkListBox* list_ = nullptr;
    SignalConnection cancelHandler_;
    SignalConnection rowHandler_;
    SignalConnection closedHandler_;
    SignalConnection mapHandler_;
    std::function<void()> shown_;
};

}  // namespace tessera::gtk
