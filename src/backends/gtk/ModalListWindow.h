#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>

#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"

namespace tessera::gtk {

// The list of a picker in a scrolled window that grows with its container: no selection,
// a row acts on one click. Returns the scrolled window; the list is put in `list`.
GtkWidget* newPickerList(GtkListBox** list);

// The frame of the pickers: a window of its own, modal to and transient for the parent,
// with a header bar (no title buttons, the cancel button at its end) and a scrolled list
// whose rows act on one click, with an optional widget above the list. Cancelling (the
// button or the window's close request) and a row's activation reach the callbacks. The
// window may go with its parent before the frame does; `close` is safe either way, and
// no callback comes after it.
class ModalListWindow {
  public:
    struct Callbacks {
        std::function<void()> cancelled;
        std::function<void(size_t row)> rowActivated;
        // The window went without `close` (with its parent); may be empty.
        std::function<void()> destroyed;
    };

    // A null title leaves the bar without one; `above` (may be null) goes above the list.
    ModalListWindow(GtkWindow* parent, const char* title, const char* cancelLabel, int width,
                    int height, GtkWidget* above, Callbacks callbacks);
    ~ModalListWindow() { close(); }
    ModalListWindow(const ModalListWindow&) = delete;
    ModalListWindow& operator=(const ModalListWindow&) = delete;

    GtkWindow* window() const { return window_.get(); }
    GtkHeaderBar* bar() const { return bar_; }
    GtkListBox* list() const { return list_; }
    bool isOpen() const { return window_ != nullptr; }

    void present() { gtk_window_present(window_.get()); }
    // Closes the window when it is still there; the buttons and the list go with it and
    // cannot call back afterwards.
    void close();

  private:
    static void onCancel(GtkButton*, gpointer data);
    static gboolean onCloseRequest(GtkWindow*, gpointer data);
    static void onRow(GtkListBox*, GtkListBoxRow* row, gpointer data);
    static void onDestroy(GtkWidget*, gpointer data);

    Callbacks callbacks_;
    GRefPtr<GtkWindow> window_;
    GtkHeaderBar* bar_ = nullptr;
    GtkListBox* list_ = nullptr;
    SignalConnection closeHandler_;
    SignalConnection destroyHandler_;
    bool windowDestroyed_ = false;
};

}  // namespace tessera::gtk
