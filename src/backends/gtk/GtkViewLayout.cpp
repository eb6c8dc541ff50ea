// The layout half of a view's peer: which widgets its box holds, in which order, where
// they go and which of them are shown; and the mount of the root in a window.
#include <algorithm>
#include <vector>

#include "backends/gtk/GtkViewPeer.h"
#include "backends/gtk/GtkViewPeerPrivate.h"

namespace tessera::gtk {

namespace {

// Where browser views outside the tree lay out their pages (see mountRoot); null while no
// root is mounted.
GtkWidget* gParkingArea = nullptr;

}  // namespace

// A hidden view keeps its size: its box stays allocated at the view's frame but is not
// mapped, so nothing of it is drawn or receives input. A page in a hidden view (the
// main frame behind the start image) lays out at its real size, as it would on a
// platform whose hidden views keep their frames.
void GtkViewPeer::applyHidden() {
    gtk_widget_set_child_visible(box_.get(), !view_.isHidden() && !occluded_);
    if (GtkWidget* parent = gtk_widget_get_parent(box_.get())) {
        gtk_widget_queue_allocate(parent);
    }
}

// A browser view outside the tree still lays its page out at its frame's size, as a
// page loading before its view is shown expects; it leaves the parking area when its
// view joins the tree.
void GtkViewPeer::parkIfDetached() {
    if (!gParkingArea || gtk_widget_get_parent(box_.get()) ||
        !std::holds_alternative<WebPageContent>(view_.viewContent())) {
        return;
    }
    gtk_fixed_put(GTK_FIXED(gParkingArea), box_.get(), 0, 0);
}

void GtkViewPeer::syncChildren() {
    ensureContent();
    const auto& subviews = view_.subviews();
    // Widgets of views that are no longer children leave.
    for (GtkWidget* child = gtk_widget_get_first_child(box_.get()); child;) {
        GtkWidget* next = gtk_widget_get_next_sibling(child);
        auto* childView = static_cast<View*>(g_object_get_data(G_OBJECT(child), kViewKey));
        // Popovers of the backend's own (a panel at a tap) stay with their parent.
        if (child != content_.widget() && !GTK_IS_POPOVER(child) &&
            (!childView ||
             std::find(subviews.begin(), subviews.end(), childView) == subviews.end())) {
            gtk_widget_unparent(child);
        }
        child = next;
    }
    // The rest in the children's order, above the view's own content.
    GtkWidget* previous = content_.widget();
    for (View* subview : subviews) {
        auto* peer = static_cast<GtkViewPeer*>(subview->peer());
        if (!peer) {
            continue;
        }
        peer->ensureContent();
        GtkWidget* child = peer->widget();
        if (GtkWidget* parent = gtk_widget_get_parent(child); parent && parent != box_.get()) {
            gtk_widget_unparent(child);
        }
        gtk_widget_insert_after(child, box_.get(), previous);
        peer->applyHidden();  // a new parent resets it
        previous = child;
    }
    gtk_widget_queue_resize(box_.get());
}

void GtkViewPeer::measure(GtkOrientation orientation, int* minimum, int* natural) const {
    const Rect& frame = view_.frame();
    *natural =
        static_cast<int>(orientation == GTK_ORIENTATION_HORIZONTAL ? frame.width : frame.height);
    // The parking area gives its children their minimum size.
    const bool parked = gParkingArea && gtk_widget_get_parent(box_.get()) == gParkingArea;
    *minimum = parked ? *natural : 0;
}

// Children the core finds covered by an opaque sibling in front of them are not
// mapped: they keep their size, but their pages stop drawing and give up their buffers.
void GtkViewPeer::updateOcclusion(int width, int height) {
    const std::vector<bool> covered =
        view_.coveredSubviews({static_cast<double>(width), static_cast<double>(height)});
    const auto& subviews = view_.subviews();
    for (size_t i = 0; i < subviews.size(); ++i) {
        auto* peer = static_cast<GtkViewPeer*>(subviews[i]->peer());
        if (!peer || peer->occluded_ == covered[i] ||
            gtk_widget_get_parent(peer->widget()) != box_.get()) {
            continue;
        }
        peer->occluded_ = covered[i];
        gtk_widget_set_child_visible(peer->widget(), !subviews[i]->isHidden() && !covered[i]);
    }
}

void GtkViewPeer::allocate(int width, int height) {
    updateOcclusion(width, height);
    for (GtkWidget* child = gtk_widget_get_first_child(box_.get()); child;
         child = gtk_widget_get_next_sibling(child)) {
        if (!gtk_widget_get_visible(child)) {
            continue;
        }
        if (GTK_IS_POPOVER(child)) {
            gtk_popover_present(GTK_POPOVER(child));
            continue;
        }
        if (child == content_.widget()) {
            GtkAllocation whole = {0, 0, width, height};
            gtk_widget_size_allocate(child, &whole, -1);
            continue;
        }
        auto* childView = static_cast<View*>(g_object_get_data(G_OBJECT(child), kViewKey));
        if (!childView) {
            continue;
        }
        const Rect& f = childView->frame();
        int min = 0;
        int nat = 0;
        // GTK asks every child to be measured before it is allocated.
        gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &min, &nat, nullptr, nullptr);
        gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &min, &nat, nullptr, nullptr);
        GtkAllocation area = {static_cast<int>(f.x), static_cast<int>(f.y),
                              std::max(0, static_cast<int>(f.width)),
                              std::max(0, static_cast<int>(f.height))};
        gtk_widget_size_allocate(child, &area, -1);
    }
}

GtkWidget* mountRoot(View& root) {
    GtkWidget* overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), widgetForView(root));
    GtkWidget* parking = gtk_fixed_new();
    gtk_widget_set_opacity(parking, 0);
    gtk_widget_set_can_target(parking, FALSE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), parking);
    gParkingArea = parking;
    g_object_weak_ref(
        G_OBJECT(parking), [](gpointer, GObject*) { gParkingArea = nullptr; }, nullptr);
    return overlay;
}

}  // namespace tessera::gtk
