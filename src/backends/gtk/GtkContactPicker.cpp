/*
 * Shows contacts in a modal window and reports the index of the chosen row, or no value when the
 * picker is cancelled. showContactPicker passes the rows and the callback to a PickerWindow, which
 * the caller owns through the returned handle. Taps in the window and calls made through the
 * ModalScreen interface meet in finish(), which closes the window and then answers. rows_ is not
 * changed after construction, so a row number keeps meaning the same contact while the window is
 * up.
 */
#include "backends/gtk/GtkContactPicker.h"

#include <string>
#include <utility>

#include "backends/gtk/ModalListWindow.h"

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
        : rows_(std::move(rows)),
          done_(std::move(done)),
          frame_(parent, kTitle, kCancel, 320, 480, nullptr,
                 {[this] { finish(std::nullopt); }, [this](size_t row) { finish(row); }, {}}) {
        // Appended in vector order, because the row number a tap delivers goes to the callback
        // unchanged, as an index into the rows the caller passed.
        for (const ContactPickerRow& row : rows_) {
            gtk_list_box_append(frame_.list(), rowWidget(row));
        }
        frame_.present();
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
        // Cancel is tested first, so a contact named "取消" cannot be chosen by label. Among equal
        // names the first wins: with Li, Wang, Li the label "Li" answers 0.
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
        // Moved into a local because the callback may destroy this object, and done_ with it,
        // while it is still running.
        ContactPickerCallback done = std::move(done_);
        close();
        if (done) {
            done(chosen);
        }
    }

    void close() {
        // Taken off the screen list before the window closes, so the list does not offer a picker
        // whose window is gone.
        listed_.reset();
        frame_.close();
    }

    std::vector<ContactPickerRow> rows_;
    ContactPickerCallback done_;
    ModalListWindow frame_;
    ModalScreens::Registration listed_;
};

}  // namespace

std::unique_ptr<ContactPickerHandle> GtkContactPicker::showContactPicker(
    std::vector<ContactPickerRow> rows, ContactPickerCallback done) {
    return std::make_unique<PickerWindow>(parent_, screens_, std::move(rows), std::move(done));
}

}  // namespace tessera::gtk
