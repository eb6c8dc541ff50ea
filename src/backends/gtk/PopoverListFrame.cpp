/*
 * Puts a picker list in a popover over a parent widget, shows it once the parent is mapped, and
 * takes it down again. The constructor builds the widgets and connects the signals, present shows
 * the popover or waits for the map signal, and close disconnects the handlers before hiding.
 * popover_ doubles as the open flag: close moves it away, so a second close does nothing.
 */
#include "backends/gtk/PopoverListFrame.h"

#include <utility>

namespace tessera::gtk {

PopoverListFrame::PopoverListFrame(GtkWidget* parent, const Rect& spot, const char* title,
                                   const char* cancelLabel, int width, int height,
                                   ModalListWindow::Callbacks callbacks)
    : callbacks_(std::move(callbacks)) {
    popover_ = retainGRef(gtk_popover_new());
    GtkPopover* popover = GTK_POPOVER(popover_.get());
    // The rectangle is in the parent's coordinates and in whole pixels; the casts drop fractions,
    // so 10.7 becomes 10.
    const GdkRectangle rectangle = {static_cast<int>(spot.x), static_cast<int>(spot.y),
                                    static_cast<int>(spot.width), static_cast<int>(spot.height)};
    gtk_popover_set_pointing_to(popover, &rectangle);
    gtk_popover_set_autohide(popover, TRUE);

    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_size_request(content, width, height);
    GtkWidget* bar = gtk_center_box_new();
    gtk_center_box_set_center_widget(GTK_CENTER_BOX(bar), gtk_label_new(title));
    GtkWidget* cancel = gtk_button_new_with_label(cancelLabel);
    gtk_center_box_set_end_widget(GTK_CENTER_BOX(bar), cancel);
    gtk_box_append(GTK_BOX(content), bar);
    GtkWidget* scroller = newPickerList(&list_);
    gtk_box_append(GTK_BOX(content), scroller);
    gtk_popover_set_child(popover, content);

    cancelHandler_ =
        SignalConnection::connect(cancel, "clicked", G_CALLBACK(&PopoverListFrame::onCancel), this);
    rowHandler_ = SignalConnection::connect(list_, "row-activated",
                                            G_CALLBACK(&PopoverListFrame::onRow), this);
    closedHandler_ = SignalConnection::connect(popover_.get(), "closed",
                                               G_CALLBACK(&PopoverListFrame::onClosed), this);
    gtk_widget_set_parent(popover_.get(), parent);
}

void PopoverListFrame::present(std::function<void()> shown) {
    shown_ = std::move(shown);
    GtkWidget* parent = gtk_widget_get_parent(popover_.get());
    if (gtk_widget_get_mapped(parent)) {
        popUp();
        return;
    }
    // The wait ends with the first map signal; a close before then disconnects it, and the popover
    // stays down.
    mapHandler_ = SignalConnection::connect(parent, "map",
                                            G_CALLBACK(&PopoverListFrame::onParentMapped), this);
}

void PopoverListFrame::close() {
    if (!popover_) {
        return;
    }
    // Popping down emits "closed", which onClosed would report as a cancel, so the handlers go
    // first.
    cancelHandler_.disconnect();
    rowHandler_.disconnect();
    closedHandler_.disconnect();
    mapHandler_.disconnect();
    gtk_popover_popdown(GTK_POPOVER(popover_.get()));
    // The lambda takes over the reference, which keeps the widget alive until the idle callback
    // runs even if the frame is gone by then.
    runSoon(
        [popover = std::move(popover_)] {
            if (gtk_widget_get_parent(popover.get()) != nullptr) {
                gtk_widget_unparent(popover.get());
            }
        },
        G_PRIORITY_DEFAULT_IDLE);
}

void PopoverListFrame::popUp() {
    gtk_popover_popup(GTK_POPOVER(popover_.get()));
    if (shown_) {
        // Moved to a local first, since the callback may destroy the frame; no member is touched
        // after it.
        std::function<void()> shown = std::move(shown_);
        shown_ = nullptr;
        shown();
    }
}

void PopoverListFrame::onParentMapped(GtkWidget*, gpointer data) {
    auto* self = static_cast<PopoverListFrame*>(data);
    self->mapHandler_.disconnect();
    self->popUp();
}

}  // namespace tessera::gtk
