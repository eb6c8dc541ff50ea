/*
 * Links one GTK box widget to one view of the core. GTK's measure, allocate and snapshot calls
 * reach the box's class functions, which pass them to the peer through a raw pointer; changes in
 * the view come back as queued layouts or new content. The peer holds a reference to its box and
 * clears that pointer when it goes, so a box that outlives it measures as zero and draws nothing.
 */
#include "backends/gtk/GtkViewPeer.h"

#include <memory>

#include "backends/gtk/GtkViewPeerPrivate.h"

// --- TesseraViewBox: the GTK widget of one view ---------------------------------------

G_BEGIN_DECLS
#define TESSERA_TYPE_VIEW_BOX (tessera_view_box_get_type())
G_DECLARE_FINAL_TYPE(TesseraViewBox, tessera_view_box, TESSERA, VIEW_BOX, GtkWidget)
G_END_DECLS

struct _TesseraViewBox {
    GtkWidget parent_instance;
    // Not owned, and null before the peer's constructor sets it and after its destructor, so each
    // class function that uses it checks it first.
    tessera::gtk::GtkViewPeer* peer;
};

G_DEFINE_FINAL_TYPE(TesseraViewBox, tessera_view_box, GTK_TYPE_WIDGET)

namespace tessera::gtk {

// Members are initialised in declaration order, so the box exists by the time the content and the
// painter are given its pointer.
GtkViewPeer::GtkViewPeer(View& view)
    : view_(view),
      box_(retainGRef(GTK_WIDGET(g_object_new(TESSERA_TYPE_VIEW_BOX, nullptr)))),
      content_(box_.get()),
      painter_(box_.get()) {
    TESSERA_VIEW_BOX(box_.get())->peer = this;
    // syncChildren and allocate get from a child widget to its view through this key. A box
    // without it would be unparented by the one and skipped by the other.
    g_object_set_data(G_OBJECT(box_.get()), kViewKey, &view_);
    gtk_widget_set_overflow(box_.get(), GTK_OVERFLOW_HIDDEN);

    GtkGesture* click = gtk_gesture_click_new();
    g_signal_connect(click, "released", G_CALLBACK(&GtkViewPeer::onReleased), this);
    // The box takes ownership of the gesture, so it is not released here.
    gtk_widget_add_controller(box_.get(), GTK_EVENT_CONTROLLER(click));
}

GtkViewPeer::~GtkViewPeer() {
    painter_.stop();
    content_.stopTurning();
    // Cleared before any unparenting, so that a GTK call arriving from here on finds no peer
    // instead of a half-destroyed one.
    TESSERA_VIEW_BOX(box_.get())->peer = nullptr;
    g_object_set_data(G_OBJECT(box_.get()), kViewKey, nullptr);
    // Children belong to views of their own; they leave with this box.
    while (GtkWidget* child = gtk_widget_get_first_child(box_.get())) {
        // Each unparent removes the first child from the list, so the loop asks for a new first
        // child until none is left. A child box whose peer lives on survives through that peer's
        // reference.
        gtk_widget_unparent(child);
    }
    if (gtk_widget_get_parent(box_.get())) {
        gtk_widget_unparent(box_.get());
    }
}

void GtkViewPeer::frameChanged() {
    GtkWidget* parent = gtk_widget_get_parent(box_.get());
    // The parent's allocate is what places this box at its frame, so the parent has to be laid out
    // again; a box without a parent can only renew its own size.
    gtk_widget_queue_resize(parent ? parent : box_.get());
}

void GtkViewPeer::contentChanged() {
    ensureContent();
    parkIfDetached();
    content_.update(view_.viewContent());
}

void GtkViewPeer::ensureContent() {
    if (!content_.make(view_.viewContent())) {
        return;
    }
    if (GtkWidget* widget = content_.widget()) {
        // GTK inserts only a widget that has no parent or is already in this box, so content
        // sitting elsewhere is detached first.
        if (GtkWidget* old = gtk_widget_get_parent(widget); old && old != box_.get()) {
            gtk_widget_unparent(widget);
        }
        if (!gtk_widget_get_parent(widget)) {
            // A null sibling makes the content the first child. Children are drawn first to last,
            // so it stays behind the boxes of the subviews.
            gtk_widget_insert_after(widget, box_.get(), nullptr);
        }
    }
    applyHidden();
}

// Records the picture in a snapshot of its own. The clip is pushed first and the rotation saved
// inside it, so they are undone in reverse order below. The result is null when nothing was
// recorded.
GskRenderNode* GtkViewPeer::drawContent(int width, int height) {
    GtkSnapshot* inner = gtk_snapshot_new();
    const bool rounded = view_.cornerRadius() > 0;
    if (rounded) {
        GskRoundedRect clip;
        graphene_rect_t bounds = rectOf(0, 0, width, height);
        gsk_rounded_rect_init_from_rect(&clip, &bounds, static_cast<float>(view_.cornerRadius()));
        gtk_snapshot_push_rounded_clip(inner, &clip);
    }
    const bool turned = content_.shownHalfTurns() != 0;
    if (turned) {
        gtk_snapshot_save(inner);
        graphene_point_t centre = pointOf(width / 2.0, height / 2.0);
        graphene_point_t back = pointOf(-width / 2.0, -height / 2.0);
        // Turns about the centre, the last transform applying first. At 200 by 100 with one half
        // turn, the corner (0, 0) moves to (-100, -50), turns by 180 degrees to (100, 50) and
        // lands at (200, 100).
        gtk_snapshot_translate(inner, &centre);
        gtk_snapshot_rotate(inner, static_cast<float>(content_.shownHalfTurns() * 180));
        gtk_snapshot_translate(inner, &back);
    }
    const Color& c = view_.backgroundColor();
    if (c.alpha > 0) {
        GdkRGBA rgba = {static_cast<float>(c.red), static_cast<float>(c.green),
                        static_cast<float>(c.blue), static_cast<float>(c.alpha)};
        graphene_rect_t bounds = rectOf(0, 0, width, height);
        gtk_snapshot_append_color(inner, &rgba, &bounds);
    }
    for (GtkWidget* child = gtk_widget_get_first_child(box_.get()); child;
         child = gtk_widget_get_next_sibling(child)) {
        // Native children such as popovers have a surface of their own and draw themselves there.
        // GTK skips unmapped children, which leaves out hidden and covered views.
        if (!GTK_IS_NATIVE(child)) {
            gtk_widget_snapshot_child(box_.get(), child, inner);
        }
    }
    if (turned) {
        gtk_snapshot_restore(inner);
    }
    if (rounded) {
        gtk_snapshot_pop(inner);
    }
    return gtk_snapshot_free_to_node(inner);
}

void GtkViewPeer::snapshot(GtkSnapshot* snapshot) {
    const int width = gtk_widget_get_width(box_.get());
    const int height = gtk_widget_get_height(box_.get());
    // What the view shows now: its content, or the current frame of a transition.
    GskRenderNode* shown = painter_.frame(drawContent(width, height), width, height);
    if (!shown) {
        return;
    }
    gtk_snapshot_append_node(snapshot, shown);
    // The painter gets back what was shown, which during a transition is its current frame and not
    // the plain content.
    painter_.remember(shown);
}

void GtkViewPeer::onReleased(GtkGestureClick*, int, double, double, gpointer data) {
    auto* self = static_cast<GtkViewPeer*>(data);
    // The press count is ignored, so a double click taps twice.
    if (self->view_.hasTapHandler()) {
        self->view_.tap();
    }
}

namespace {

std::unique_ptr<ViewPeer> createPeer(View& view) {
    return std::make_unique<GtkViewPeer>(view);
}

}  // namespace

void installViewPeers() {
    View::setPeerFactory(&createPeer);
}

bool hostWidget(View& view, GtkWidget* widget) {
    // The cast relies on the peers coming from createPeer.
    auto* peer = static_cast<GtkViewPeer*>(view.peer());
    return peer && peer->hostContent(widget);
}

GtkWidget* widgetForView(View& view) {
    auto* peer = static_cast<GtkViewPeer*>(view.peer());
    if (!peer) {
        return nullptr;
    }
    // The direct children are put in place before the box is handed out, so a mounted root is not
    // empty.
    peer->syncChildren();
    return peer->widget();
}

}  // namespace tessera::gtk

// --- TesseraViewBox vfuncs --------------------------------------------------------------

static void tessera_view_box_measure(GtkWidget* widget, GtkOrientation orientation, int,
                                     int* minimum, int* natural, int* minimumBaseline,
                                     int* naturalBaseline) {
    *minimumBaseline = -1;
    *naturalBaseline = -1;
    auto* box = TESSERA_VIEW_BOX(widget);
    if (!box->peer) {
        *minimum = *natural = 0;
        return;
    }
    box->peer->measure(orientation, minimum, natural);
}

static void tessera_view_box_size_allocate(GtkWidget* widget, int width, int height, int) {
    auto* box = TESSERA_VIEW_BOX(widget);
    if (box->peer) {
        box->peer->allocate(width, height);
    }
}

static void tessera_view_box_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* box = TESSERA_VIEW_BOX(widget);
    if (box->peer) {
        box->peer->snapshot(snapshot);
    }
}

static void tessera_view_box_dispose(GObject* object) {
    GtkWidget* widget = GTK_WIDGET(object);
    // GTK expects a widget to have dropped its children before it is finalized. Dispose may run
    // more than once; a later run finds no child.
    while (GtkWidget* child = gtk_widget_get_first_child(widget)) {
        gtk_widget_unparent(child);
    }
    G_OBJECT_CLASS(tessera_view_box_parent_class)->dispose(object);
}

static void tessera_view_box_class_init(TesseraViewBoxClass* klass) {
    GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
    widgetClass->measure = tessera_view_box_measure;
    widgetClass->size_allocate = tessera_view_box_size_allocate;
    widgetClass->snapshot = tessera_view_box_snapshot;
    G_OBJECT_CLASS(klass)->dispose = tessera_view_box_dispose;
}

static void tessera_view_box_init(TesseraViewBox* box) {
    box->peer = nullptr;
}
