#include "backends/gtk/GtkContactPicker.h"

#include <string>
#include <utility>

#include "util/GLibPtr.h"

namespace tessera::gtk {

namespace {

constexpr const char* kTitle = "联系人";
constexpr const char* kCancel = "取消";

GtkWidget* rowWidget(const ContactPickerRow& row) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_margin_start(box, 12);
    gtk_widget_set_margin_end(box, 12);
    gtk_widget_set_margin_top(box, 8);
    gtk_widget_set_margin_bottom(box, 8);
    GtkWidget* name = gtk_label_new(row.name.c_str());
    gtk_label_set_xalign(GTK_LABEL(name), 0);
    gtk_label_set_ellipsize(GTK_LABEL(name), PANGO_ELLIPSIZE_END);
    gtk_box_append(GTK_BOX(box), name);
    if (!row.detail.empty()) {
        GtkWidget* detail = gtk_label_new(row.detail.c_str());
        gtk_label_set_xalign(GTK_LABEL(detail), 0);
        gtk_widget_add_css_class(detail, "dim-label");
        gtk_box_append(GTK_BOX(box), detail);
    }
    return box;
}

// One shown picker. The handle owns the window: destroying the handle closes it without
// an answer; an answer closes it first, so the callback runs at most once.
class PickerWindow final : public ContactPickerHandle, private ModalScreen {
  public:
    PickerWindow(GtkWindow* parent, ModalScreens* screens, std::vector<ContactPickerRow> rows,
                 ContactPickerCallback done)
        : rows_(std::move(rows)), done_(std::move(done)) {
        window_ = retainGRef(GTK_WINDOW(gtk_window_new()));
        gtk_window_set_title(window_.get(), kTitle);
        gtk_window_set_modal(window_.get(), TRUE);
        gtk_window_set_transient_for(window_.get(), parent);
        gtk_window_set_destroy_with_parent(window_.get(), TRUE);
        gtk_window_set_default_size(window_.get(), 320, 480);

        GtkWidget* bar = gtk_header_bar_new();
        gtk_header_bar_set_show_title_buttons(GTK_HEADER_BAR(bar), FALSE);
        GtkWidget* cancel = gtk_button_new_with_label(kCancel);
        gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), cancel);
        gtk_window_set_titlebar(window_.get(), bar);

        GtkWidget* scroller = gtk_scrolled_window_new();
        GtkWidget* list = gtk_list_box_new();
        gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_NONE);
        gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(list), TRUE);
        for (const ContactPickerRow& row : rows_) {
            gtk_list_box_append(GTK_LIST_BOX(list), rowWidget(row));
        }
        gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), list);
        gtk_window_set_child(window_.get(), scroller);

        g_signal_connect(cancel, "clicked", G_CALLBACK(&PickerWindow::onCancel), this);
        g_signal_connect(list, "row-activated", G_CALLBACK(&PickerWindow::onRow), this);
        closeHandler_ = g_signal_connect(window_.get(), "close-request",
                                         G_CALLBACK(&PickerWindow::onCloseRequest), this);
        destroyHandler_ =
            g_signal_connect(window_.get(), "destroy", G_CALLBACK(&PickerWindow::onDestroy), this);
        gtk_window_present(window_.get());
        if (screens) {
            listed_ = screens->add(*this);
        }
    }

    ~PickerWindow() override { close(); }

    // --- ModalScreen ------------------------------------------------------------------
    std::string title() const override { return kTitle; }
    std::string text() const override { return {}; }
    std::vector<std::string> labels() const override {
        std::vector<std::string> labels{kCancel};
        for (const ContactPickerRow& row : rows_) {
            labels.push_back(row.name);
        }
        return labels;
    }
    std::string press(const std::string& label) override {
        if (label == kCancel) {
            finish(std::nullopt);
            return {};
        }
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].name == label) {
                finish(i);
                return {};
            }
        }
        return "the newest screen has no button or row '" + label + "'";
    }
    std::string escape() override {
        finish(std::nullopt);
        return {};
    }

  private:
    // Closes the window and answers; the answer may destroy this object.
    void finish(std::optional<size_t> chosen) {
        ContactPickerCallback done = std::move(done_);
        close();
        if (done) {
            done(chosen);
        }
    }

    // The buttons and the list go with the window and cannot call back once it is
    // destroyed; only the window's own handlers are disconnected.
    void close() {
        if (!window_) {
            return;
        }
        listed_.reset();
        g_signal_handler_disconnect(window_.get(), closeHandler_);
        g_signal_handler_disconnect(window_.get(), destroyHandler_);
        if (!windowDestroyed_) {
            gtk_window_destroy(window_.get());
        }
        window_.reset();
    }

    static void onDestroy(GtkWidget*, gpointer data) {
        static_cast<PickerWindow*>(data)->windowDestroyed_ = true;
    }

    static void onCancel(GtkButton*, gpointer data) {
        static_cast<PickerWindow*>(data)->finish(std::nullopt);
    }

    static gboolean onCloseRequest(GtkWindow*, gpointer data) {
        static_cast<PickerWindow*>(data)->finish(std::nullopt);
        return TRUE;
    }

    static void onRow(GtkListBox*, GtkListBoxRow* row, gpointer data) {
        int index = gtk_list_box_row_get_index(row);
        if (index >= 0) {
            static_cast<PickerWindow*>(data)->finish(static_cast<size_t>(index));
        }
    }

    std::vector<ContactPickerRow> rows_;
    ContactPickerCallback done_;
    GRefPtr<GtkWindow> window_;
    gulong closeHandler_ = 0;
    gulong destroyHandler_ = 0;
    bool windowDestroyed_ = false;
    ModalScreens::Registration listed_;
};

}  // namespace

std::unique_ptr<ContactPickerHandle> GtkContactPicker::showContactPicker(
    std::vector<ContactPickerRow> rows, ContactPickerCallback done) {
    return std::make_unique<PickerWindow>(parent_, screens_, std::move(rows), std::move(done));
}

}  // namespace tessera::gtk
