/*
 * Draws a live widget through its window's own GSK renderer into a texture and writes that texture
 * to a PNG file. saveWindowScreenshot builds on renderWidget; a step that fails puts a message in
 * *error and ends the call with null or false.
 */
#include "app/Screenshot.h"

namespace tessera::app {

GRefPtr<GdkTexture> renderWidget(GtkWidget* widget, std::string* error) {
    int width = gtk_widget_get_width(widget);
    int height = gtk_widget_get_height(widget);
    if (width <= 0 || height <= 0) {
        *error = "the window has no size yet";
        return nullptr;
    }
    GtkNative* native = gtk_widget_get_native(widget);
    GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
    if (!renderer) {
        *error = "the window is not shown";
        return nullptr;
    }
    auto paintable = adoptGRef(gtk_widget_paintable_new(widget));
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(GDK_PAINTABLE(paintable.get()), snapshot, width, height);
    // Consumes the snapshot while building the node, so the snapshot needs no unref on either path
    // below.
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (!node) {
        *error = "the window drew nothing";
        return nullptr;
    }
    graphene_rect_t area;
    // Limits the texture to the widget's own box, because render nodes such as shadows can reach
    // outside it.
    graphene_rect_init(&area, 0, 0, static_cast<float>(width), static_cast<float>(height));
    auto texture = adoptGRef(gsk_renderer_render_texture(renderer, node, &area));
    gsk_render_node_unref(node);
    if (!texture) {
        *error = "the window could not be rendered";
    }
    return texture;
}

bool saveWindowScreenshot(GtkWidget* window, const std::string& path, std::string* error) {
    auto texture = renderWidget(window, error);
    if (!texture) {
        return false;
    }
    if (!gdk_texture_save_to_png(texture.get(), path.c_str())) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace tessera::app
