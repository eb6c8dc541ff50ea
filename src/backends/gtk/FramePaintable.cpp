/*
 * Implements a GdkPaintable that forwards drawing and size to the texture it currently holds.
 * framePaintableSetFrame swaps the texture and tells the paintable's users what changed; they then
 * call back through the functions set in framePaintableInitInterface.
 */
#include "backends/gtk/FramePaintable.h"

namespace tessera::gtk {

namespace {

struct TesseraFramePaintable {
    GObject parent;
    // An owned reference, null until the first frame is set; the functions below have to cope with
    // null.
    GdkTexture* frame;
};

struct TesseraFramePaintableClass {
    GObjectClass parent;
};

void framePaintableInitInterface(GdkPaintableInterface* iface);

G_DEFINE_TYPE_WITH_CODE(TesseraFramePaintable, tessera_frame_paintable, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GDK_TYPE_PAINTABLE, framePaintableInitInterface))

TesseraFramePaintable* asFrame(GdkPaintable* paintable) {
    return G_TYPE_CHECK_INSTANCE_CAST(paintable, tessera_frame_paintable_get_type(),
                                      TesseraFramePaintable);
}

void snapshot(GdkPaintable* paintable, GdkSnapshot* snapshot, double width, double height) {
    // Draws nothing before the first frame.
    if (GdkTexture* frame = asFrame(paintable)->frame) {
        gdk_paintable_snapshot(GDK_PAINTABLE(frame), snapshot, width, height);
    }
}

int intrinsicWidth(GdkPaintable* paintable) {
    GdkTexture* frame = asFrame(paintable)->frame;
    // To GDK, 0 means that the paintable has no preferred width.
    return frame ? gdk_texture_get_width(frame) : 0;
}

int intrinsicHeight(GdkPaintable* paintable) {
    GdkTexture* frame = asFrame(paintable)->frame;
    return frame ? gdk_texture_get_height(frame) : 0;
}

void framePaintableInitInterface(GdkPaintableInterface* iface) {
    iface->snapshot = snapshot;
    iface->get_intrinsic_width = intrinsicWidth;
    iface->get_intrinsic_height = intrinsicHeight;
}

void finalize(GObject* object) {
    // Releases the last frame, then hands on to the parent class, which GObject needs to finish
    // freeing the instance.
    g_clear_object(&reinterpret_cast<TesseraFramePaintable*>(object)->frame);
    G_OBJECT_CLASS(tessera_frame_paintable_parent_class)->finalize(object);
}

void tessera_frame_paintable_class_init(TesseraFramePaintableClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

void tessera_frame_paintable_init(TesseraFramePaintable* self) {
    self->frame = nullptr;
}

}  // namespace

GdkPaintable* framePaintableNew() {
    return GDK_PAINTABLE(g_object_new(tessera_frame_paintable_get_type(), nullptr));
}

void framePaintableSetFrame(GdkPaintable* paintable, GdkTexture* frame) {
    TesseraFramePaintable* self = asFrame(paintable);
    // Worked out before the swap, while the old frame can still be measured. The new frame must
    // not be null, since its size is read here. A 640x480 frame after another of 640x480 only
    // redraws; a 1280x720 one also invalidates the size, as does the first frame.
    bool resized = !self->frame ||
                   gdk_texture_get_width(self->frame) != gdk_texture_get_width(frame) ||
                   gdk_texture_get_height(self->frame) != gdk_texture_get_height(frame);
    // Takes a reference to the new frame and drops the old one, so the caller keeps its own
    // reference.
    g_set_object(&self->frame, frame);
    if (resized) {
        gdk_paintable_invalidate_size(paintable);
    }
    gdk_paintable_invalidate_contents(paintable);
}

}  // namespace tessera::gtk
