#pragma once

#include <gtk/gtk.h>

#include <string>

#include "view/View.h"

namespace tessera::gtk {

// The widget that shows a view's own content inside its box: a browser view's web view,
// an image view's picture (turned by half turns, at once or eased over a time), an
// activity indicator's spinner or a label view's label.
class GtkViewContent {
  public:
    // `box` is the view's widget: the turns tick with its frame clock.
    explicit GtkViewContent(GtkWidget* box) : box_(box) {}
    ~GtkViewContent() { stopTurning(); }
    GtkViewContent(const GtkViewContent&) = delete;
    GtkViewContent& operator=(const GtkViewContent&) = delete;

    // Makes the widget for the view's content, once the view has a content (a content
    // view sets its content right after its base is made). True when it has just been
    // decided, with a widget or without one (a page view of another backend).
    bool make(const ViewContent& content);
    // Shows what changed in the content.
    void update(const ViewContent& content);
    void stopTurning();
    // Shows a widget of the backend's own as the content of a view that has none of its
    // own (a panel in the place the core made for it); null takes it out again. False
    // when the view shows content of its own.
    bool host(GtkWidget* widget);

    // The widget, or null when there is none (yet).
    GtkWidget* widget() const { return widget_; }
    // The angle the content is drawn at now, in half turns.
    double shownHalfTurns() const { return shownHalfTurns_; }

  private:
    void updateLabel(const LabelContent& label);
    void turnTo(double halfTurns, double seconds);
    static gboolean onTurnTick(GtkWidget* widget, GdkFrameClock* clock, gpointer data);

    GtkWidget* box_;
    GtkWidget* widget_ = nullptr;
    bool decided_ = false;
    bool hosted_ = false;
    std::string shownImagePath_;
    double shownHalfTurns_ = 0;
    double targetHalfTurns_ = 0;
    double turnFrom_ = 0;
    double turnSeconds_ = 0;
    gint64 turnStart_ = 0;
    guint turnTick_ = 0;
};

}  // namespace tessera::gtk
