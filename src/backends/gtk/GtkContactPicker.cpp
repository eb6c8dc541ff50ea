#include "backends/gtk/GtkContactPicker.h"

#include <algorithm>
#include <string>
#include <utility>

#include "backends/gtk/ModalListWindow.h"

namespace tessera::gtk {

namespace {

constexpr const char* kTitle = "联系人";
constexpr const char* kCancel = "取消";
// The rows the window opens with: more than a window shows. The rest follow in batches on
// idle turns of the loop, after input and drawing, so a large address book neither keeps
// the window from showing nor stalls the loop while it fills.
constexpr size_t kFirstRows = 64;
constexpr size_t kRowsPerTurn = 64;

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
        appendRows(kFirstRows);
        frame_.present();
        if (appended_ < rows_.size()) {
            filler_.reset(g_idle_source_new());
            g_source_set_priority(filler_.get(), G_PRIORITY_DEFAULT_IDLE);
            GSourceFunc fill = [](gpointer data) -> gboolean {
                auto* self = static_cast<PickerWindow*>(data);
                self->appendRows(kRowsPerTurn);
                return self->appended_ < self->rows_.size() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
            };
            // The source is the window's own member and goes with it (or when it closes).
            g_source_set_callback(filler_.get(), fill, this, nullptr);
            g_source_attach(filler_.get(), g_main_context_get_thread_default());
        }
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
    void appendRows(size_t count) {
        size_t end = std::min(rows_.size(), appended_ + count);
        for (; appended_ < end; ++appended_) {
            gtk_list_box_append(frame_.list(), rowWidget(rows_[appended_]));
        }
    }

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
        filler_.reset();
        listed_.reset();
        frame_.close();
    }

    std::vector<ContactPickerRow> rows_;
    size_t appended_ = 0;
    GUniquePtr<GSource> filler_;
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
