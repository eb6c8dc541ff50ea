/*
 * Shows the pages of a file picker model as a list in a modal window and answers with the model's
 * chosen string, or with nothing on cancel. The model holds the position; the window draws a copy
 * of its current page and passes row activations and 返回 on to it. A row either yields the answer,
 * which closes the window before the callback runs, or moves the model to another page, which is
 * drawn on a later idle turn. The same page copy serves the modal screen's labels and presses.
 */
#include "backends/gtk/GtkFilePicker.h"

#include <string>
#include <utility>

#include "backends/gtk/ModalListWindow.h"
#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"

namespace tessera::gtk {

namespace {

constexpr int kRowHeight = 60;

constexpr const char* kStyle =
    "window.tessera-file-picker headerbar { background: black; color: white; }"
    "window.tessera-file-picker headerbar button { color: white; }"
    "window.tessera-file-picker .picker-path { padding: 6px 12px; }"
    "window.tessera-file-picker .picker-details { font-family: Arial; font-size: 14px; }";

void installStyleOnce() {
    static bool installed = false;
    GdkDisplay* display = gdk_display_get_default();
    // The flag is set only after a display was found, so a call made without one leaves the work
    // to the next call.
    if (installed || display == nullptr) {
        return;
    }
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kStyle, -1);
    gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    installed = true;
}

GtkWidget* rowWidget(const FilePickerRow& row) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_size_request(box, -1, kRowHeight);
    if (!row.iconPath.empty() && g_file_test(row.iconPath.c_str(), G_FILE_TEST_IS_REGULAR)) {
        GtkWidget* icon = gtk_image_new_from_file(row.iconPath.c_str());
        gtk_image_set_pixel_size(GTK_IMAGE(icon), kRowHeight);
        gtk_widget_set_size_request(icon, kRowHeight, kRowHeight);
        gtk_box_append(GTK_BOX(box), icon);
    } else {
        // An empty square of the icon's size keeps the names aligned between rows with and without
        // an icon.
        GtkWidget* spacer = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_widget_set_size_request(spacer, kRowHeight, kRowHeight);
        gtk_box_append(GTK_BOX(box), spacer);
    }
    GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_valign(texts, GTK_ALIGN_CENTER);
    gtk_widget_set_hexpand(texts, TRUE);
    GtkWidget* name = gtk_label_new(row.name.c_str());
    gtk_label_set_xalign(GTK_LABEL(name), 0);
    gtk_label_set_ellipsize(GTK_LABEL(name), PANGO_ELLIPSIZE_MIDDLE);
    gtk_box_append(GTK_BOX(texts), name);
    if (!row.sizeText.empty() || !row.dateText.empty()) {
        std::string details = row.sizeText + "    " + row.dateText;
        GtkWidget* label = gtk_label_new(details.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_widget_add_css_class(label, "picker-details");
        gtk_widget_add_css_class(label, "dim-label");
        gtk_box_append(GTK_BOX(texts), label);
    }
    gtk_box_append(GTK_BOX(box), texts);
    if (row.disclosure) {
        GtkWidget* mark = gtk_image_new_from_icon_name("go-next-symbolic");
        gtk_widget_set_valign(mark, GTK_ALIGN_CENTER);
        gtk_box_append(GTK_BOX(box), mark);
    }
    return box;
}

// One shown picker. The handle owns the window: destroying the handle closes it without
// an answer; an answer closes it first, so the callback runs at most once.
class PickerWindow final : public FilePickerHandle, private ModalScreen {
  public:
    PickerWindow(GtkWindow* parent, ModalScreens* screens, FilePickerModel& model,
                 FilePickerCallback done)
        : model_(model),
          done_(std::move(done)),
          path_(pathLabel()),
          frame_(parent, nullptr, "取消", 360, 560, path_,
                 {[this] { finish(std::nullopt); }, [this](size_t row) { activate(row); },
                  [this] { renderSource_.cancel(); }}) {
        installStyleOnce();
        gtk_widget_add_css_class(GTK_WIDGET(frame_.window()), "tessera-file-picker");
        back_ = gtk_button_new_with_label("返回");
        gtk_header_bar_pack_start(frame_.bar(), back_);
        g_signal_connect(back_, "clicked", G_CALLBACK(&PickerWindow::onBack), this);
        // back_ must exist by now, since render sets whether it can be pressed. Drawing before
        // present lets the window open with its rows in place.
        render();
        frame_.present();
        if (screens) {
            listed_ = screens->add(*this);
        }
    }

    ~PickerWindow() override { close(); }

    // --- ModalScreen ------------------------------------------------------------------
    std::string title() const override { return {}; }
    std::string text() const override { return page_.header; }
    std::vector<std::string> labels() const override {
        std::vector<std::string> labels;
        if (page_.backEnabled) {
            labels.emplace_back("返回");
        }
        labels.emplace_back("取消");
        for (const FilePickerRow& row : page_.rows) {
            labels.push_back(row.name);
        }
        return labels;
    }
    std::string press(const std::string& label) override {
        if (label == "返回" && page_.backEnabled) {
            onBack(nullptr, this);
            return {};
        }
        if (label == "取消") {
            finish(std::nullopt);
            return {};
        }
        // The position in the page is also the index the model expects. Of several rows with the
        // same name, the first is taken.
        for (size_t i = 0; i < page_.rows.size(); ++i) {
            if (page_.rows[i].name == label) {
                activate(i);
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
    void render() {
        // The copy stays as drawn while the model moves on, so until the next render labels()
        // still names the rows on screen.
        page_ = model_.currentPage();
        const FilePickerPage& page = page_;
        gtk_label_set_text(GTK_LABEL(path_), page.header.c_str());
        gtk_widget_set_sensitive(back_, page.backEnabled);
        // Each removal makes the next row the first, so the loop ends with an empty list. The new
        // rows must keep the page's order, because an activated row's index goes to the model
        // unchanged.
        while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(frame_.list()))) {
            gtk_list_box_remove(frame_.list(), child);
        }
        for (const FilePickerRow& row : page.rows) {
            gtk_list_box_append(frame_.list(), rowWidget(row));
        }
    }

    // Closes the window and answers; the answer may destroy this object.
    void finish(std::optional<std::string> chosen) {
        // Moved to a local because the call below may destroy this object, and its members with
        // it.
        FilePickerCallback done = std::move(done_);
        close();
        if (done) {
            done(std::move(chosen));
        }
    }

    void close() {
        // The waiting redraw goes first, as it would draw into the window being closed. The
        // destructor repeats these steps after an answer, so each must bear a second run.
        renderSource_.cancel();
        listed_.reset();
        frame_.close();
    }

    static GtkWidget* pathLabel() {
        GtkWidget* path = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(path), 0);
        gtk_label_set_ellipsize(GTK_LABEL(path), PANGO_ELLIPSIZE_START);
        gtk_widget_add_css_class(path, "picker-path");
        return path;
    }

    static void onBack(GtkButton*, gpointer data) {
        auto* self = static_cast<PickerWindow*>(data);
        // Entering a folder moves the model at once but draws later. If 返回 comes in between, the
        // model steps back and is drawn here, so the waiting redraw has nothing left to do.
        // Drawing directly works because the button lies outside the list being rebuilt.
        self->renderSource_.cancel();
        self->model_.goBack();
        self->render();
    }

    void activate(size_t index) {
        // Rows still on screen while a new folder waits to be drawn name old entries.
        if (renderSource_.isActive()) {
            return;
        }
        std::optional<std::string> chosen = model_.activateRow(index);
        if (chosen) {
            finish(std::move(chosen));
            // finish may have destroyed this object, so no member can be used after it.
            return;
        }
        // Entering a folder replaces the rows; rebuilding from inside the row's own
        // signal would remove the row being activated, so it waits for the next turn.
        scheduleRender();
    }

    void scheduleRender() {
        if (renderSource_.isActive()) {
            return;
        }
        // The source captures this object, so it must not outlive it: close() cancels it, and the
        // member's own destruction ends it too.
        renderSource_ = OwnedSource::idle(
            [this] {
                if (frame_.isOpen()) {
                    render();
                }
            },
            G_PRIORITY_DEFAULT_IDLE, nullptr);
    }

    // Held by reference, so the model must live as long as the picker.
    FilePickerModel& model_;
    FilePickerCallback done_;
    // The page drawn now, as the automation reads it.
    FilePickerPage page_;
    ModalScreens::Registration listed_;
    // Declared before frame_, which is given this label when it is constructed; members are
    // initialized in the order of their declaration.
    GtkWidget* path_;
    ModalListWindow frame_;
    GtkWidget* back_ = nullptr;
    // Declared last, so it is destroyed (and detached) first.
    OwnedSource renderSource_;
};

}  // namespace

// The caller has to keep the returned handle: dropping it closes the window and the callback does
// not run.
std::unique_ptr<FilePickerHandle> GtkFilePicker::showPicker(FilePickerModel& model,
                                                            FilePickerCallback done) {
    return std::make_unique<PickerWindow>(parent_, screens_, model, std::move(done));
}

}  // namespace tessera::gtk
