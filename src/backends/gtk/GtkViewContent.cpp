/*
 * Creates and updates the one GTK widget that stands for a view's content, or holds a widget lent
 * by the backend. make() decides once which widget fits the content, and update() later carries
 * changes into it. A change of an image's angle goes through turnTo(), which either sets it or
 * starts a tick callback on the box; the ticks only move shownHalfTurns_ and queue a redraw, and
 * drawing at that angle is left to the box.
 */
#include "backends/gtk/GtkViewContent.h"

#include <algorithm>

#include "backends/gtk/WebKitWebContent.h"

namespace tessera::gtk {

namespace {

// Activity indicators take their colour from these classes.
void installSpinnerStyles(GtkWidget* widget) {
    // The provider is added to the display, not to one widget, so once per process is enough.
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider,
                                    ".tessera-spinner-white { color: white; }"
                                    ".tessera-spinner-gray { color: #7f7f7f; }",
                                    -1);
    gtk_style_context_add_provider_for_display(gtk_widget_get_display(widget),
                                               GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

// Eases in and out, like the turn of a pull-to-refresh arrow.
double easeInOut(double t) {
    // Two parabolas that meet at the middle: 0.25 gives 0.125, 0.5 gives 0.5 and 0.75 gives 0.875.
    return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

}  // namespace

bool GtkViewContent::host(GtkWidget* widget) {
    if (widget_ && !hosted_) {
        return false;
    }
    // The old widget may have been moved elsewhere meanwhile, so it is taken out only if the box
    // still holds it. Unparenting drops the box's reference; a caller who wants the widget again
    // needs its own.
    if (widget_ && gtk_widget_get_parent(widget_) == box_) {
        gtk_widget_unparent(widget_);
    }
    widget_ = widget;
    // Null clears the flag together with widget_, after which make() can still decide on content
    // if it has not done so before.
    hosted_ = widget != nullptr;
    if (widget) {
        gtk_widget_insert_after(widget, box_, nullptr);
    }
    gtk_widget_queue_resize(box_);
    return true;
}

bool GtkViewContent::make(const ViewContent& content) {
    // An empty content leaves decided_ unset, so a later call can try again.
    if (widget_ || decided_ || std::holds_alternative<std::monostate>(content)) {
        return false;
    }
    // Set even when no widget results, so a page this backend cannot show is not examined again.
    // Unlike host(), this method does not put the widget into the box.
    decided_ = true;
    if (const auto* page = std::get_if<WebPageContent>(&content)) {
        // Pages on this backend are always shown by its own page views.
        if (auto* web = dynamic_cast<WebKitWebContent*>(page->page)) {
            widget_ = web->widget();
        }
    } else if (const auto* image = std::get_if<ImageContent>(&content)) {
        widget_ = gtk_picture_new();
        gtk_picture_set_can_shrink(GTK_PICTURE(widget_), TRUE);
        gtk_picture_set_content_fit(GTK_PICTURE(widget_), GTK_CONTENT_FIT_FILL);
        shownImagePath_ = image->imagePath;
        if (!shownImagePath_.empty()) {
            gtk_picture_set_filename(GTK_PICTURE(widget_), shownImagePath_.c_str());
        }
        // The first angle is taken as it is, without a turn.
        shownHalfTurns_ = targetHalfTurns_ = image->rotationHalfTurns;
    } else if (const auto* indicator = std::get_if<ActivityIndicatorContent>(&content)) {
        widget_ = gtk_spinner_new();
        installSpinnerStyles(widget_);
        gtk_widget_add_css_class(widget_, indicator->style == ActivityIndicatorStyle::Gray
                                              ? "tessera-spinner-gray"
                                              : "tessera-spinner-white");
        gtk_spinner_set_spinning(GTK_SPINNER(widget_), indicator->animating);
    } else if (const auto* label = std::get_if<LabelContent>(&content)) {
        widget_ = gtk_label_new(nullptr);
        gtk_label_set_wrap(GTK_LABEL(widget_), TRUE);
        gtk_label_set_justify(GTK_LABEL(widget_), GTK_JUSTIFY_CENTER);
        updateLabel(*label);
    }
    return true;
}

// The casts rely on the content being of the same kind as the one make() built the widget for.
void GtkViewContent::update(const ViewContent& content) {
    if (!widget_) {
        return;
    }
    if (const auto* image = std::get_if<ImageContent>(&content)) {
        // Comparing paths avoids loading the file on every update; a file rewritten under the same
        // path is therefore not loaded again.
        if (image->imagePath != shownImagePath_) {
            shownImagePath_ = image->imagePath;
            gtk_picture_set_filename(GTK_PICTURE(widget_),
                                     shownImagePath_.empty() ? nullptr : shownImagePath_.c_str());
        }
        turnTo(image->rotationHalfTurns, image->rotationSeconds);
    } else if (const auto* indicator = std::get_if<ActivityIndicatorContent>(&content)) {
        gtk_spinner_set_spinning(GTK_SPINNER(widget_), indicator->animating);
    } else if (const auto* label = std::get_if<LabelContent>(&content)) {
        updateLabel(*label);
    }
}

// Also run by the destructor, since the tick callback holds this object's address; the box must
// still exist if a turn is running.
void GtkViewContent::stopTurning() {
    if (turnTick_) {
        gtk_widget_remove_tick_callback(box_, turnTick_);
        turnTick_ = 0;
    }
}

void GtkViewContent::updateLabel(const LabelContent& label) {
    gtk_label_set_text(GTK_LABEL(widget_), label.text.c_str());
    PangoAttrList* attributes = pango_attr_list_new();
    const Color& c = label.textColor;
    // Colour parts are expected from 0 to 1 and scaled to 16 bits, so 0.5 becomes 32767. The list
    // takes over each attribute inserted.
    pango_attr_list_insert(attributes,
                           pango_attr_foreground_new(static_cast<guint16>(c.red * 65535),
                                                     static_cast<guint16>(c.green * 65535),
                                                     static_cast<guint16>(c.blue * 65535)));
    // Pango counts in 1024ths of a point: a size of 12.5 becomes 12800.
    pango_attr_list_insert(attributes,
                           pango_attr_size_new(static_cast<int>(label.fontSize * PANGO_SCALE)));
    gtk_label_set_attributes(GTK_LABEL(widget_), attributes);
    pango_attr_list_unref(attributes);
}

// Turns the picture to a new angle, at once or over the given time.
void GtkViewContent::turnTo(double halfTurns, double seconds) {
    // Compared with the target, not the angle shown, so updates repeating the same target do not
    // restart a turn under way.
    if (halfTurns == targetHalfTurns_) {
        return;
    }
    targetHalfTurns_ = halfTurns;
    if (seconds <= 0 || !gtk_widget_get_mapped(box_)) {
        shownHalfTurns_ = halfTurns;
        gtk_widget_queue_draw(box_);
        return;
    }
    // A new target during a turn continues from the angle now shown, so the picture does not jump.
    // A running callback is reused, and the zero start makes its next tick the beginning of the
    // new turn.
    turnFrom_ = shownHalfTurns_;
    turnSeconds_ = seconds;
    turnStart_ = 0;
    if (!turnTick_) {
        turnTick_ = gtk_widget_add_tick_callback(box_, &GtkViewContent::onTurnTick, this, nullptr);
    }
}

gboolean GtkViewContent::onTurnTick(GtkWidget* widget, GdkFrameClock* clock, gpointer data) {
    auto* self = static_cast<GtkViewContent*>(data);
    gint64 now = gdk_frame_clock_get_frame_time(clock);
    if (self->turnStart_ == 0) {
        self->turnStart_ = now;
    }
    double t = std::min(
        1.0, static_cast<double>(now - self->turnStart_) / G_USEC_PER_SEC / self->turnSeconds_);
    // For a turn from 0 to 1 over 0.2 seconds, 0.05 seconds in gives t = 0.25, eased to 0.125 half
    // turns, or 22.5 degrees.
    self->shownHalfTurns_ =
        self->turnFrom_ + (self->targetHalfTurns_ - self->turnFrom_) * easeInOut(t);
    gtk_widget_queue_draw(widget);
    if (t >= 1) {
        // GTK drops the callback on this return, so the id is forgotten and the next turnTo() adds
        // a new one.
        self->turnTick_ = 0;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace tessera::gtk
