#pragma once

#include <gtk/gtk.h>

#include "view/View.h"

namespace tessera::gtk {

// Plays a view's transitions: keeps the picture last drawn as the old picture of the
// next one, and paints each frame from the old and the new picture with the geometry
// of view/TransitionGeometry, ticking with the widget's frame clock.
class GtkTransitionPainter {
  public:
    explicit GtkTransitionPainter(GtkWidget* widget) : widget_(widget) {}
    ~GtkTransitionPainter();
    GtkTransitionPainter(const GtkTransitionPainter&) = delete;
    GtkTransitionPainter& operator=(const GtkTransitionPainter&) = delete;

    // Starts the transition from the picture last drawn. Without one (never drawn, or
    // not mapped) there is nothing to animate from: the new picture simply appears.
    void play(const Transition& transition);
    void stop();

    // What the view shows: its content as it is now, or the current frame of the
    // transition. Takes the content's reference; the node returned is the caller's.
    GskRenderNode* frame(GskRenderNode* content, int width, int height);
    // The picture now on screen: the old picture of the next transition, even when that
    // one interrupts a transition still running. Takes the node's reference.
    void remember(GskRenderNode* shown);

  private:
    static gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer data);
    void paint(GtkSnapshot* snapshot, GskRenderNode* picture, int width, int height);
    void releaseOldPicture();

    GtkWidget* widget_;
    GskRenderNode* lastPicture_ = nullptr;
    GskRenderNode* oldPicture_ = nullptr;
    Transition transition_;
    double progress_ = 1;
    gint64 start_ = 0;
    guint tick_ = 0;
};

}  // namespace tessera::gtk
