#pragma once

// The peer of one view inside the GTK backend: shared by the peer's own file, its layout
// (GtkViewLayout.cpp) and its painting helpers. Not for use outside backends/gtk.

#include <gtk/gtk.h>

#include "backends/gtk/GtkTransitionPainter.h"
#include "backends/gtk/GtkViewContent.h"
#include "util/GLibPtr.h"
#include "view/View.h"

namespace tessera::gtk {

// The key under which a view's box names its view.
inline constexpr const char* kViewKey = "tessera-view";

inline graphene_rect_t rectOf(double x, double y, double width, double height) {
    graphene_rect_t rect;
    graphene_rect_init(&rect, static_cast<float>(x), static_cast<float>(y),
                       static_cast<float>(width), static_cast<float>(height));
    return rect;
}

inline graphene_point_t pointOf(double x, double y) {
    graphene_point_t point;
    graphene_point_init(&point, static_cast<float>(x), static_cast<float>(y));
    return point;
}

// Mirrors one view: a box (TesseraViewBox) that holds the view's own content and, above
// it, the boxes of its children in their order.
class GtkViewPeer final : public ViewPeer {
  public:
    explicit GtkViewPeer(View& view);
    ~GtkViewPeer() override;

    GtkWidget* widget() const { return box_.get(); }
    View& view() const { return view_; }

    void frameChanged() override;
    void hiddenChanged() override { applyHidden(); }
    void backgroundColorChanged() override { gtk_widget_queue_draw(box_.get()); }
    void contentChanged() override;
    void childrenChanged() override { syncChildren(); }
    void playTransition(const Transition& transition) override { painter_.play(transition); }

    // Adds the view's own content once the view is fully built (the peer is made while
    // the base class is constructed, before a browser view has its page view).
    void ensureContent();
    // See hostWidget (GtkViewPeer.h).
    bool hostContent(GtkWidget* widget) {
        return std::holds_alternative<std::monostate>(view_.viewContent()) && content_.host(widget);
    }

    // --- Layout (GtkViewLayout.cpp) -------------------------------------------------
    void applyHidden();
    void parkIfDetached();
    void syncChildren();
    void measure(GtkOrientation orientation, int* minimum, int* natural) const;
    void allocate(int width, int height);

    // --- Painting -------------------------------------------------------------------
    void snapshot(GtkSnapshot* snapshot);

  private:
    void updateOcclusion(int width, int height);
    // The background and the children as they are now.
    GskRenderNode* drawContent(int width, int height);
    static void onReleased(GtkGestureClick*, int, double, double, gpointer data);

    View& view_;
    GRefPtr<GtkWidget> box_;
    // After the box, so they go first.
    GtkViewContent content_;
    GtkTransitionPainter painter_;
    bool occluded_ = false;
};

}  // namespace tessera::gtk
