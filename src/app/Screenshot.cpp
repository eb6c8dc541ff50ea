#include "app/Screenshot.h"

#include "util/GLibPtr.h"

namespace tessera::app {

bool saveWindowScreenshot(GtkWidget* window, const std::string& path, std::string* error) {
    int width = gtk_widget_get_width(window);
    int height = gtk_widget_get_height(window);
    if (width <= 0 || height <= 0) {
        *error = "the window has no size yet";
        return false;
    }
    auto paintable = adoptGRef(gtk_widget_paintable_new(window));
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(GDK_PAINTABLE(paintable.get()), snapshot, width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (!node) {
        *error = "the window drew nothing";
        return false;
    }
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window));
    graphene_rect_t area =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &area);
    gsk_render_node_unref(node);
    if (!texture) {
        *error = "the window could not be rendered";
        return false;
    }
    bool saved = gdk_texture_save_to_png(texture, path.c_str());
    g_object_unref(texture);
    if (!saved) {
        *error = "cannot write " + path;
    }
    return saved;
}

}  // namespace tessera::app
