/*
 * Builds a modal window around a list and turns its GTK signals into the owner's callbacks. The
 * constructor only assembles and connects; the window appears with present(). It ends either
 * through close(), which the destructor also calls, or with its parent, in which case onDestroy
 * sets a flag that keeps close() from destroying it again.
 */
#include "backends/gtk/ModalListWindow.h"

#include <utility>

namespace tessera::gtk {

GtkWidget* newPickerList(GtkListBox** list) {
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_widget_set_vexpand(scroller, TRUE);
    *list = GTK_LIST_BOX(gtk_list_box_new());
    gtk_list_box_set_selection_mode(*list, GTK_SELECTION_NONE);
    gtk_list_box_set_activate_on_single_click(*list, TRUE);
    // A list box cannot scroll by itself, so GTK puts a viewport between the two: the list's
    // direct parent is not the scrolled window.
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), GTK_WIDGET(*list));
    return scroller;
}

ModalListWindow::ModalListWindow(GtkWindow* parent, const char* title, const char* cancelLabel,
                                 int width, int height, GtkWidget* above, Callbacks callbacks)
    : callbacks_(std::move(callbacks)) {
    // This reference keeps the pointer valid after GTK has destroyed the window, so close() can
    // still look at it.
    window_ = retainGRef(GTK_WINDOW(gtk_window_new()));
    if (title) {
        gtk_window_set_title(window_.get(), title);
    }
    gtk_window_set_modal(window_.get(), TRUE);
    gtk_window_set_transient_for(window_.get(), parent);
    // The parent's end destroys this window without close(); onDestroy is how the frame learns of
    // it.
    gtk_window_set_destroy_with_parent(window_.get(), TRUE);
    gtk_window_set_default_size(window_.get(), width, height);

    bar_ = GTK_HEADER_BAR(gtk_header_bar_new());
    gtk_header_bar_set_show_title_buttons(bar_, FALSE);
    GtkWidget* cancel = gtk_button_new_with_label(cancelLabel);
    gtk_header_bar_pack_end(bar_, cancel);
    gtk_window_set_titlebar(window_.get(), GTK_WIDGET(bar_));

    GtkWidget* scroller = newPickerList(&list_);
    if (above) {
        GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_box_append(GTK_BOX(content), above);
        gtk_box_append(GTK_BOX(content), scroller);
        gtk_window_set_child(window_.get(), content);
    } else {
        gtk_window_set_child(window_.get(), scroller);
    }

    g_signal_connect(cancel, "clicked", G_CALLBACK(&ModalListWindow::onCancel), this);
    g_signal_connect(list_, "row-activated", G_CALLBACK(&ModalListWindow::onRow), this);
    closeHandler_ = SignalConnection::connect(window_.get(), "close-request",
                                              G_CALLBACK(&ModalListWindow::onCloseRequest), this);
    destroyHandler_ = SignalConnection::connect(window_.get(), "destroy",
                                                G_CALLBACK(&ModalListWindow::onDestroy), this);
}

// Only the window's own handlers need disconnecting: the buttons and the list go with it.
void ModalListWindow::close() {
    // An empty pointer marks a closed frame, so a second call, such as the destructor's after an
    // explicit close, does nothing.
    if (!window_) {
        return;
    }
    closeHandler_.disconnect();
    // Disconnected before the destroy below, which emits this very signal and would otherwise
    // report the owner's own close as a loss of the window.
    destroyHandler_.disconnect();
    if (!windowDestroyed_) {
        gtk_window_destroy(window_.get());
    }
    window_.reset();
}

// The callbacks run from copies: an answer may destroy the frame along with its owner.
void ModalListWindow::onCancel(GtkButton*, gpointer data) {
    // Neither cancelled nor rowActivated is checked for being empty, so the owner has to set both.
    std::function<void()> cancelled = static_cast<ModalListWindow*>(data)->callbacks_.cancelled;
    cancelled();
}

gboolean ModalListWindow::onCloseRequest(GtkWindow*, gpointer data) {
    std::function<void()> cancelled = static_cast<ModalListWindow*>(data)->callbacks_.cancelled;
    cancelled();
    // TRUE stops GTK's default handling, which would destroy the window. It stays open until the
    // owner calls close().
    return TRUE;
}

void ModalListWindow::onRow(GtkListBox*, GtkListBoxRow* row, gpointer data) {
    int index = gtk_list_box_row_get_index(row);
    // GTK gives -1 for a row that is in no list, which the cast to size_t would turn into a huge
    // number. The third row arrives as 2.
    if (index >= 0) {
        std::function<void(size_t)> activated =
            static_cast<ModalListWindow*>(data)->callbacks_.rowActivated;
        activated(static_cast<size_t>(index));
    }
}

void ModalListWindow::onDestroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<ModalListWindow*>(data);
    // Set before the callback, so that a close() made from inside it only drops the reference.
    self->windowDestroyed_ = true;
    if (self->callbacks_.destroyed) {
        self->callbacks_.destroyed();
    }
}

}  // namespace tessera::gtk
