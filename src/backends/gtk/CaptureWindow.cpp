#include "backends/gtk/CaptureWindow.h"

#include "backends/gtk/FramePaintable.h"

#include <utility>

namespace tessera::gtk {

CaptureWindow::CaptureWindow(GtkWindow* parent, ModalScreens* screens, std::string title,
                             std::vector<Button> buttons, std::function<void()> escaped)
    : screens_(screens),
      title_(std::move(title)),
      buttons_(std::move(buttons)),
      escaped_(std::move(escaped)) {
    window_ = GTK_WINDOW(gtk_window_new());
    g_object_ref_sink(window_);
    gtk_window_set_title(window_, title_.c_str());
    gtk_window_set_modal(window_, TRUE);
    gtk_window_set_transient_for(window_, parent);
    gtk_window_set_destroy_with_parent(window_, TRUE);
    int width = 320;
    int height = 480;
    if (parent) {
        GtkWidget* content = gtk_window_get_child(parent);
        if (content && gtk_widget_get_width(content) > 0) {
            width = gtk_widget_get_width(content);
            height = gtk_widget_get_height(content);
        }
    }
    gtk_window_set_default_size(window_, width, height);

    GtkWidget* bar = gtk_header_bar_new();
    gtk_header_bar_set_show_title_buttons(GTK_HEADER_BAR(bar), FALSE);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        GtkWidget* button = gtk_button_new_with_label(buttons_[i].label.c_str());
        g_object_set_data(G_OBJECT(button), "tessera-index", GSIZE_TO_POINTER(i));
        g_signal_connect(button, "clicked", G_CALLBACK(&CaptureWindow::onClicked), this);
        gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), button);
        buttonWidgets_.push_back(button);
    }
    gtk_window_set_titlebar(window_, bar);

    stack_ = gtk_stack_new();
    frames_ = framePaintableNew();
    picture_ = gtk_picture_new_for_paintable(frames_);
    gtk_picture_set_content_fit(GTK_PICTURE(picture_), GTK_CONTENT_FIT_CONTAIN);
    gtk_widget_set_vexpand(picture_, TRUE);
    gtk_widget_set_hexpand(picture_, TRUE);
    line_ = gtk_label_new(nullptr);
    gtk_label_set_wrap(GTK_LABEL(line_), TRUE);
    gtk_stack_add_child(GTK_STACK(stack_), picture_);
    gtk_stack_add_child(GTK_STACK(stack_), line_);
    gtk_window_set_child(window_, stack_);

    g_signal_connect(window_, "close-request", G_CALLBACK(&CaptureWindow::onCloseRequest), this);
    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(&CaptureWindow::onKey), this);
    gtk_widget_add_controller(GTK_WIDGET(window_), keys);
    g_signal_connect(window_, "destroy", G_CALLBACK(&CaptureWindow::onDestroy), this);
}

CaptureWindow::~CaptureWindow() {
    close();
    g_object_unref(frames_);
}

void CaptureWindow::showFrame(GdkTexture* frame) {
    if (window_) {
        framePaintableSetFrame(frames_, frame);
    }
}

void CaptureWindow::showLine(const std::string& line) {
    if (window_) {
        gtk_label_set_text(GTK_LABEL(line_), line.c_str());
        gtk_stack_set_visible_child(GTK_STACK(stack_), line_);
        text_ = line;
    }
}

void CaptureWindow::setSensitive(const std::string& label, bool sensitive) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].label == label && window_) {
            gtk_widget_set_sensitive(buttonWidgets_[i], sensitive);
        }
    }
}

void CaptureWindow::present() {
    if (window_) {
        gtk_window_present(window_);
    }
}

void CaptureWindow::list() {
    if (screens_ && window_) {
        listed_ = screens_->add(*this);
        screens_ = nullptr;
    }
}

void CaptureWindow::close() {
    listed_.reset();
    if (!window_) {
        return;
    }
    GtkWindow* window = std::exchange(window_, nullptr);
    g_signal_handlers_disconnect_by_data(window, this);
    for (GtkWidget* button : buttonWidgets_) {
        g_signal_handlers_disconnect_by_data(button, this);
    }
    buttonWidgets_.clear();
    gtk_window_destroy(window);
    g_object_unref(window);
}

std::vector<std::string> CaptureWindow::labels() const {
    std::vector<std::string> labels;
    for (const Button& button : buttons_) {
        labels.push_back(button.label);
    }
    return labels;
}

// The callbacks run from copies: an answer may destroy the window along with its owner.
std::string CaptureWindow::press(const std::string& label) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].label == label) {
            if (i < buttonWidgets_.size() && !gtk_widget_get_sensitive(buttonWidgets_[i])) {
                return "the button '" + label + "' cannot be pressed yet";
            }
            std::function<void()> pressed = buttons_[i].pressed;
            pressed();
            return {};
        }
    }
    return "the newest screen has no button '" + label + "'";
}

std::string CaptureWindow::escape() {
    std::function<void()> escaped = escaped_;
    escaped();
    return {};
}

void CaptureWindow::onClicked(GtkButton* button, gpointer data) {
    auto* self = static_cast<CaptureWindow*>(data);
    size_t index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(button), "tessera-index"));
    if (index < self->buttons_.size()) {
        std::function<void()> pressed = self->buttons_[index].pressed;
        pressed();
    }
}

gboolean CaptureWindow::onKey(GtkEventControllerKey*, guint keyval, guint, GdkModifierType,
                              gpointer data) {
    if (keyval != GDK_KEY_Escape) {
        return FALSE;
    }
    std::function<void()> escaped = static_cast<CaptureWindow*>(data)->escaped_;
    escaped();
    return TRUE;
}

gboolean CaptureWindow::onCloseRequest(GtkWindow*, gpointer data) {
    std::function<void()> escaped = static_cast<CaptureWindow*>(data)->escaped_;
    escaped();
    return TRUE;
}

// The window went with its parent: nothing is left to close.
void CaptureWindow::onDestroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<CaptureWindow*>(data);
    self->listed_.reset();
    if (self->window_) {
        g_signal_handlers_disconnect_by_data(self->window_, self);
        g_object_unref(self->window_);
        self->window_ = nullptr;
        self->buttonWidgets_.clear();
    }
}

}  // namespace tessera::gtk
