/*
 * Animates a widget from the picture it last showed to its present content by combining recorded
 * render nodes. While drawing, the caller passes the content through frame() and hands what was
 * shown to remember(); play() then takes that picture as the old one and starts a tick callback.
 * Each tick moves the progress and queues a draw, which comes back to frame(). A nonzero tick_ is
 * what marks a transition as running.
 */
#include "backends/gtk/GtkTransitionPainter.h"

#include <algorithm>

#include "backends/gtk/GtkViewPeerPrivate.h"
#include "view/TransitionGeometry.h"

namespace tessera::gtk {

namespace {

void appendPicture(GtkSnapshot* snapshot, GskRenderNode* node, const PictureFrame& frame, int width,
                   int height) {
    if (!node || !frame.visible) {
        return;
    }
    gtk_snapshot_save(snapshot);
    graphene_point_t offset = pointOf(frame.translateX, frame.translateY);
    gtk_snapshot_translate(snapshot, &offset);
    // The turn is about the picture's centre, so the origin moves there and back around it. For
    // 300 by 400 the centre is (150, 200) and the perspective depth 800, twice the longer side.
    if (frame.rotateYDegrees != 0) {
        graphene_point_t centre = pointOf(width / 2.0, height / 2.0);
        graphene_point_t back = pointOf(-width / 2.0, -height / 2.0);
        gtk_snapshot_translate(snapshot, &centre);
        gtk_snapshot_perspective(snapshot, static_cast<float>(std::max(width, height)) * 2);
        gtk_snapshot_rotate_3d(snapshot, static_cast<float>(frame.rotateYDegrees),
                               graphene_vec3_y_axis());
        gtk_snapshot_translate(snapshot, &back);
    }
    bool translucent = frame.opacity < 1;
    if (translucent) {
        gtk_snapshot_push_opacity(snapshot, frame.opacity);
    }
    gtk_snapshot_append_node(snapshot, node);
    if (translucent) {
        gtk_snapshot_pop(snapshot);
    }
    gtk_snapshot_restore(snapshot);
}

}  // namespace

// The tick callback holds this object's address, so it must go first; with a transition running,
// the widget must still be alive here.
GtkTransitionPainter::~GtkTransitionPainter() {
    stop();
    if (lastPicture_) {
        gsk_render_node_unref(lastPicture_);
    }
}

void GtkTransitionPainter::play(const Transition& transition) {
    stop();
    if (transition.kind == TransitionKind::None || !lastPicture_ ||
        !gtk_widget_get_mapped(widget_)) {
        gtk_widget_queue_draw(widget_);
        return;
    }
    transition_ = transition;
    // A reference of its own, because remember() replaces lastPicture_ with every frame drawn
    // during the transition.
    oldPicture_ = gsk_render_node_ref(lastPicture_);
    progress_ = 0;
    // Zero means not started: the first tick fills in its own time, so a delay before it does not
    // shorten the animation.
    start_ = 0;
    tick_ = gtk_widget_add_tick_callback(widget_, &GtkTransitionPainter::onTick, this, nullptr);
    gtk_widget_queue_draw(widget_);
}

void GtkTransitionPainter::stop() {
    if (tick_) {
        gtk_widget_remove_tick_callback(widget_, tick_);
        tick_ = 0;
    }
    releaseOldPicture();
}

GskRenderNode* GtkTransitionPainter::frame(GskRenderNode* content, int width, int height) {
    if (tick_ == 0) {
        return content;
    }
    GtkSnapshot* frame = gtk_snapshot_new();
    paint(frame, content, width, height);
    // The snapshot keeps its own reference to what was appended, so the one taken from the caller
    // ends here.
    if (content) {
        gsk_render_node_unref(content);
    }
    return gtk_snapshot_free_to_node(frame);
}

void GtkTransitionPainter::remember(GskRenderNode* shown) {
    if (lastPicture_) {
        gsk_render_node_unref(lastPicture_);
    }
    lastPicture_ = shown;
}

void GtkTransitionPainter::paint(GtkSnapshot* snapshot, GskRenderNode* picture, int width,
                                 int height) {
    TransitionFrame frame = transitionFrameAt(
        transition_.kind, progress_, Size{static_cast<double>(width), static_cast<double>(height)});
    graphene_rect_t bounds = rectOf(0, 0, width, height);
    gtk_snapshot_push_clip(snapshot, &bounds);
    // Whatever is appended later covers the rest: the old picture lies on top in a fade, the new
    // one otherwise.
    if (transition_.kind == TransitionKind::Fade) {
        appendPicture(snapshot, picture, frame.newPicture, width, height);
        appendPicture(snapshot, oldPicture_, frame.oldPicture, width, height);
    } else {
        appendPicture(snapshot, oldPicture_, frame.oldPicture, width, height);
        appendPicture(snapshot, picture, frame.newPicture, width, height);
    }
    gtk_snapshot_pop(snapshot);
}

gboolean GtkTransitionPainter::onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer data) {
    auto* self = static_cast<GtkTransitionPainter*>(data);
    gint64 now = gdk_frame_clock_get_frame_time(clock);
    if (self->start_ == 0) {
        self->start_ = now;
    }
    double elapsed = static_cast<double>(now - self->start_) / G_USEC_PER_SEC;
    // With 0.35 seconds, a tick 0.14 seconds after the first gives 0.4.
    self->progress_ = std::min(1.0, elapsed / self->transition_.durationSeconds);
    gtk_widget_queue_draw(widget);
    if (self->progress_ >= 1) {
        // Returning G_SOURCE_REMOVE ends the callback, so the id is cleared to keep stop() from
        // removing it again. The draw queued above then finds no tick and shows the plain content.
        self->tick_ = 0;
        self->releaseOldPicture();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

void GtkTransitionPainter::releaseOldPicture() {
    if (oldPicture_) {
        gsk_render_node_unref(oldPicture_);
        oldPicture_ = nullptr;
    }
}

}  // namespace tessera::gtk
