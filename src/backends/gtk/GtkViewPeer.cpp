#include "backends/gtk/GtkViewPeer.h"

#include <algorithm>
#include <string>

#include "backends/gtk/WebKitWebContent.h"
#include "util/GLibPtr.h"
#include "view/TransitionGeometry.h"

namespace tessera::gtk {
class GtkViewPeer;
}

// --- TesseraViewBox: the GTK widget of one view ---------------------------------------

G_BEGIN_DECLS
#define TESSERA_TYPE_VIEW_BOX (tessera_view_box_get_type())
G_DECLARE_FINAL_TYPE(TesseraViewBox, tessera_view_box, TESSERA, VIEW_BOX, GtkWidget)
G_END_DECLS

struct _TesseraViewBox {
    GtkWidget parent_instance;
    tessera::gtk::GtkViewPeer* peer;
};

G_DEFINE_FINAL_TYPE(TesseraViewBox, tessera_view_box, GTK_TYPE_WIDGET)

namespace tessera::gtk {

namespace {

constexpr const char* kViewKey = "tessera-view";

// Where browser views outside the tree lay out their pages (see mountRoot).
GtkWidget* gParkingArea = nullptr;

graphene_rect_t rectOf(double x, double y, double width, double height) {
    graphene_rect_t rect;
    graphene_rect_init(&rect, static_cast<float>(x), static_cast<float>(y),
                       static_cast<float>(width), static_cast<float>(height));
    return rect;
}

graphene_point_t pointOf(double x, double y) {
    graphene_point_t point;
    graphene_point_init(&point, static_cast<float>(x), static_cast<float>(y));
    return point;
}

// Activity indicators take their colour from these classes.
void installSpinnerStyles(GtkWidget* widget) {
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
    return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

}  // namespace

class GtkViewPeer final : public ViewPeer {
  public:
    explicit GtkViewPeer(View& view) : view_(view) {
        auto* box = TESSERA_VIEW_BOX(g_object_new(TESSERA_TYPE_VIEW_BOX, nullptr));
        box->peer = this;
        box_ = retainGRef(GTK_WIDGET(box));
        g_object_set_data(G_OBJECT(box_.get()), kViewKey, &view_);
        gtk_widget_set_overflow(box_.get(), GTK_OVERFLOW_HIDDEN);

        GtkGesture* click = gtk_gesture_click_new();
        g_signal_connect(click, "released", G_CALLBACK(&GtkViewPeer::onReleased), this);
        gtk_widget_add_controller(box_.get(), GTK_EVENT_CONTROLLER(click));
    }

    ~GtkViewPeer() override {
        stopTransition();
        if (rotationTick_) {
            gtk_widget_remove_tick_callback(box_.get(), rotationTick_);
        }
        if (lastPicture_) {
            gsk_render_node_unref(lastPicture_);
        }
        TESSERA_VIEW_BOX(box_.get())->peer = nullptr;
        g_object_set_data(G_OBJECT(box_.get()), kViewKey, nullptr);
        // Children belong to views of their own; they leave with this box.
        while (GtkWidget* child = gtk_widget_get_first_child(box_.get())) {
            gtk_widget_unparent(child);
        }
        if (gtk_widget_get_parent(box_.get())) {
            gtk_widget_unparent(box_.get());
        }
    }

    GtkWidget* widget() const { return box_.get(); }
    View& view() const { return view_; }

    void frameChanged() override {
        GtkWidget* parent = gtk_widget_get_parent(box_.get());
        gtk_widget_queue_resize(parent ? parent : box_.get());
    }
    void hiddenChanged() override { applyHidden(); }

    // A hidden view keeps its size: its box stays allocated at the view's frame but is not
    // mapped, so nothing of it is drawn or receives input. A page in a hidden view (the
    // main frame behind the start image) lays out at its real size, as it would on a
    // platform whose hidden views keep their frames.
    void applyHidden() {
        gtk_widget_set_child_visible(box_.get(), !view_.isHidden() && !occluded_);
        if (GtkWidget* parent = gtk_widget_get_parent(box_.get())) {
            gtk_widget_queue_allocate(parent);
        }
    }
    void backgroundColorChanged() override { gtk_widget_queue_draw(box_.get()); }
    void contentChanged() override {
        ensureContent();
        parkIfDetached();
        if (!content_) {
            return;
        }
        const ViewContent& content = view_.viewContent();
        if (const auto* image = std::get_if<ImageContent>(&content)) {
            if (image->imagePath != shownImagePath_) {
                shownImagePath_ = image->imagePath;
                gtk_picture_set_filename(GTK_PICTURE(content_), shownImagePath_.empty()
                                                                    ? nullptr
                                                                    : shownImagePath_.c_str());
            }
            turnTo(image->rotationHalfTurns, image->rotationSeconds);
        } else if (const auto* indicator = std::get_if<ActivityIndicatorContent>(&content)) {
            gtk_spinner_set_spinning(GTK_SPINNER(content_), indicator->animating);
        } else if (const auto* label = std::get_if<LabelContent>(&content)) {
            updateLabel(*label);
        }
    }
    void childrenChanged() override { syncChildren(); }

    // A widget of the backend's own shown as the content of a plain view (a panel in the
    // place the core made for it); null takes it out again. Views with content of their
    // own keep it.
    bool hostContent(GtkWidget* widget) {
        if (!std::holds_alternative<std::monostate>(view_.viewContent()) ||
            (content_ && content_ != hosted_)) {
            return false;
        }
        if (hosted_ && gtk_widget_get_parent(hosted_) == box_.get()) {
            gtk_widget_unparent(hosted_);
        }
        hosted_ = widget;
        content_ = widget;
        if (widget) {
            gtk_widget_insert_after(widget, box_.get(), nullptr);
        }
        gtk_widget_queue_resize(box_.get());
        return true;
    }
    void playTransition(const Transition& transition) override;

    // Adds the view's own content once the view is fully built (the peer is made while
    // the base class is constructed, before a browser view has its page view).
    void ensureContent() {
        if (content_ || contentChecked_) {
            return;
        }
        const ViewContent& content = view_.viewContent();
        if (std::holds_alternative<std::monostate>(content)) {
            // A content view sets its content right after its base is made; wait for it.
            return;
        }
        contentChecked_ = true;
        if (const auto* page = std::get_if<WebPageContent>(&content)) {
            // Pages on this backend are always shown by its own page views.
            if (auto* web = dynamic_cast<WebKitWebContent*>(page->page)) {
                content_ = web->widget();
            }
        } else if (const auto* image = std::get_if<ImageContent>(&content)) {
            content_ = gtk_picture_new();
            gtk_picture_set_can_shrink(GTK_PICTURE(content_), TRUE);
            gtk_picture_set_content_fit(GTK_PICTURE(content_), GTK_CONTENT_FIT_FILL);
            shownImagePath_ = image->imagePath;
            if (!shownImagePath_.empty()) {
                gtk_picture_set_filename(GTK_PICTURE(content_), shownImagePath_.c_str());
            }
            shownHalfTurns_ = targetHalfTurns_ = image->rotationHalfTurns;
        } else if (const auto* indicator = std::get_if<ActivityIndicatorContent>(&content)) {
            content_ = gtk_spinner_new();
            installSpinnerStyles(content_);
            gtk_widget_add_css_class(content_, indicator->style == ActivityIndicatorStyle::Gray
                                                   ? "tessera-spinner-gray"
                                                   : "tessera-spinner-white");
            gtk_spinner_set_spinning(GTK_SPINNER(content_), indicator->animating);
        } else if (const auto* label = std::get_if<LabelContent>(&content)) {
            content_ = gtk_label_new(nullptr);
            gtk_label_set_wrap(GTK_LABEL(content_), TRUE);
            gtk_label_set_justify(GTK_LABEL(content_), GTK_JUSTIFY_CENTER);
            updateLabel(*label);
        }
        if (content_) {
            if (GtkWidget* old = gtk_widget_get_parent(content_); old && old != box_.get()) {
                gtk_widget_unparent(content_);
            }
            if (!gtk_widget_get_parent(content_)) {
                gtk_widget_insert_after(content_, box_.get(), nullptr);
            }
        }
        applyHidden();
    }

    // A browser view outside the tree still lays its page out at its frame's size, as a
    // page loading before its view is shown expects; it leaves the parking area when its
    // view joins the tree.
    void parkIfDetached() {
        if (!gParkingArea || gtk_widget_get_parent(box_.get()) ||
            !std::holds_alternative<WebPageContent>(view_.viewContent())) {
            return;
        }
        gtk_fixed_put(GTK_FIXED(gParkingArea), box_.get(), 0, 0);
    }

    void syncChildren() {
        ensureContent();
        const auto& subviews = view_.subviews();
        // Widgets of views that are no longer children leave.
        for (GtkWidget* child = gtk_widget_get_first_child(box_.get()); child;) {
            GtkWidget* next = gtk_widget_get_next_sibling(child);
            auto* childView = static_cast<View*>(g_object_get_data(G_OBJECT(child), kViewKey));
            // Popovers of the backend's own (a panel at a tap) stay with their parent.
            if (child != content_ && !GTK_IS_POPOVER(child) &&
                (!childView ||
                 std::find(subviews.begin(), subviews.end(), childView) == subviews.end())) {
                gtk_widget_unparent(child);
            }
            child = next;
        }
        // The rest in the children's order, above the view's own content.
        GtkWidget* previous = content_;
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

    // --- GTK widget behaviour -------------------------------------------------------

    void measure(GtkOrientation orientation, int* minimum, int* natural) const {
        const Rect& frame = view_.frame();
        *natural = static_cast<int>(orientation == GTK_ORIENTATION_HORIZONTAL ? frame.width
                                                                              : frame.height);
        // The parking area gives its children their minimum size.
        const bool parked = gParkingArea && gtk_widget_get_parent(box_.get()) == gParkingArea;
        *minimum = parked ? *natural : 0;
    }

    // Children the core finds covered by an opaque sibling in front of them are not
    // mapped: they keep their size, but their pages stop drawing and give up their buffers.
    void updateOcclusion(int width, int height) {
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

    void allocate(int width, int height) {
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
            if (child == content_) {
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

    // The background and the children as they are now.
    GskRenderNode* drawContent(int width, int height) {
        GtkSnapshot* inner = gtk_snapshot_new();
        const bool rounded = view_.cornerRadius() > 0;
        if (rounded) {
            GskRoundedRect clip;
            graphene_rect_t bounds = rectOf(0, 0, width, height);
            gsk_rounded_rect_init_from_rect(&clip, &bounds,
                                            static_cast<float>(view_.cornerRadius()));
            gtk_snapshot_push_rounded_clip(inner, &clip);
        }
        const bool turned = shownHalfTurns_ != 0;
        if (turned) {
            gtk_snapshot_save(inner);
            graphene_point_t centre = pointOf(width / 2.0, height / 2.0);
            graphene_point_t back = pointOf(-width / 2.0, -height / 2.0);
            gtk_snapshot_translate(inner, &centre);
            gtk_snapshot_rotate(inner, static_cast<float>(shownHalfTurns_ * 180));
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

    // What the view shows now: its content, or the current frame of a transition.
    GskRenderNode* drawShown(int width, int height) {
        GskRenderNode* content = drawContent(width, height);
        if (transitionTick_ == 0) {
            return content;
        }
        GtkSnapshot* frame = gtk_snapshot_new();
        drawTransition(frame, content, width, height);
        if (content) {
            gsk_render_node_unref(content);
        }
        return gtk_snapshot_free_to_node(frame);
    }

    void snapshot(GtkSnapshot* snapshot) {
        GskRenderNode* shown =
            drawShown(gtk_widget_get_width(box_.get()), gtk_widget_get_height(box_.get()));
        if (!shown) {
            return;
        }
        gtk_snapshot_append_node(snapshot, shown);
        // What is on screen now is the old picture of the next transition, even when
        // that one interrupts a transition still running.
        if (lastPicture_) {
            gsk_render_node_unref(lastPicture_);
        }
        lastPicture_ = shown;
    }

  private:
    static void onReleased(GtkGestureClick*, int, double, double, gpointer data) {
        auto* self = static_cast<GtkViewPeer*>(data);
        if (self->view_.hasTapHandler()) {
            self->view_.tap();
        }
    }

    void updateLabel(const LabelContent& label) {
        gtk_label_set_text(GTK_LABEL(content_), label.text.c_str());
        PangoAttrList* attributes = pango_attr_list_new();
        const Color& c = label.textColor;
        pango_attr_list_insert(attributes,
                               pango_attr_foreground_new(static_cast<guint16>(c.red * 65535),
                                                         static_cast<guint16>(c.green * 65535),
                                                         static_cast<guint16>(c.blue * 65535)));
        pango_attr_list_insert(attributes,
                               pango_attr_size_new(static_cast<int>(label.fontSize * PANGO_SCALE)));
        gtk_label_set_attributes(GTK_LABEL(content_), attributes);
        pango_attr_list_unref(attributes);
    }

    static void appendPicture(GtkSnapshot* snapshot, GskRenderNode* node, const PictureFrame& frame,
                              int width, int height) {
        if (!node || !frame.visible) {
            return;
        }
        gtk_snapshot_save(snapshot);
        graphene_point_t offset = pointOf(frame.translateX, frame.translateY);
        gtk_snapshot_translate(snapshot, &offset);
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

    void drawTransition(GtkSnapshot* snapshot, GskRenderNode* picture, int width, int height) {
        TransitionFrame frame =
            transitionFrameAt(transition_.kind, progress_,
                              Size{static_cast<double>(width), static_cast<double>(height)});
        graphene_rect_t bounds = rectOf(0, 0, width, height);
        gtk_snapshot_push_clip(snapshot, &bounds);
        if (transition_.kind == TransitionKind::Fade) {
            appendPicture(snapshot, picture, frame.newPicture, width, height);
            appendPicture(snapshot, oldPicture_, frame.oldPicture, width, height);
        } else {
            appendPicture(snapshot, oldPicture_, frame.oldPicture, width, height);
            appendPicture(snapshot, picture, frame.newPicture, width, height);
        }
        gtk_snapshot_pop(snapshot);
    }

    static gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer data) {
        auto* self = static_cast<GtkViewPeer*>(data);
        gint64 now = gdk_frame_clock_get_frame_time(clock);
        if (self->transitionStart_ == 0) {
            self->transitionStart_ = now;
        }
        double elapsed = static_cast<double>(now - self->transitionStart_) / G_USEC_PER_SEC;
        self->progress_ = std::min(1.0, elapsed / self->transition_.durationSeconds);
        gtk_widget_queue_draw(widget);
        if (self->progress_ >= 1) {
            self->transitionTick_ = 0;
            self->releaseOldPicture();
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    }

    // Turns the view's picture to a new angle, at once or over the given time.
    void turnTo(double halfTurns, double seconds) {
        if (halfTurns == targetHalfTurns_) {
            return;
        }
        targetHalfTurns_ = halfTurns;
        if (seconds <= 0 || !gtk_widget_get_mapped(box_.get())) {
            shownHalfTurns_ = halfTurns;
            gtk_widget_queue_draw(box_.get());
            return;
        }
        turnFrom_ = shownHalfTurns_;
        turnSeconds_ = seconds;
        turnStart_ = 0;
        if (!rotationTick_) {
            rotationTick_ =
                gtk_widget_add_tick_callback(box_.get(), &GtkViewPeer::onTurnTick, this, nullptr);
        }
    }

    static gboolean onTurnTick(GtkWidget* widget, GdkFrameClock* clock, gpointer data) {
        auto* self = static_cast<GtkViewPeer*>(data);
        gint64 now = gdk_frame_clock_get_frame_time(clock);
        if (self->turnStart_ == 0) {
            self->turnStart_ = now;
        }
        double t = std::min(
            1.0, static_cast<double>(now - self->turnStart_) / G_USEC_PER_SEC / self->turnSeconds_);
        self->shownHalfTurns_ =
            self->turnFrom_ + (self->targetHalfTurns_ - self->turnFrom_) * easeInOut(t);
        gtk_widget_queue_draw(widget);
        if (t >= 1) {
            self->rotationTick_ = 0;
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    }

    void stopTransition() {
        if (transitionTick_) {
            gtk_widget_remove_tick_callback(box_.get(), transitionTick_);
            transitionTick_ = 0;
        }
        releaseOldPicture();
    }

    void releaseOldPicture() {
        if (oldPicture_) {
            gsk_render_node_unref(oldPicture_);
            oldPicture_ = nullptr;
        }
    }

    View& view_;
    GRefPtr<GtkWidget> box_;
    GtkWidget* content_ = nullptr;
    GtkWidget* hosted_ = nullptr;
    bool contentChecked_ = false;
    bool occluded_ = false;
    std::string shownImagePath_;
    double shownHalfTurns_ = 0;
    double targetHalfTurns_ = 0;
    double turnFrom_ = 0;
    double turnSeconds_ = 0;
    gint64 turnStart_ = 0;
    guint rotationTick_ = 0;
    GskRenderNode* lastPicture_ = nullptr;
    GskRenderNode* oldPicture_ = nullptr;
    Transition transition_;
    double progress_ = 1;
    gint64 transitionStart_ = 0;
    guint transitionTick_ = 0;
};

void GtkViewPeer::playTransition(const Transition& transition) {
    stopTransition();
    // Without a picture of the old state (never drawn, or not mapped) there is nothing
    // to animate from: the new picture simply appears.
    if (transition.kind == TransitionKind::None || !lastPicture_ ||
        !gtk_widget_get_mapped(box_.get())) {
        gtk_widget_queue_draw(box_.get());
        return;
    }
    transition_ = transition;
    oldPicture_ = gsk_render_node_ref(lastPicture_);
    progress_ = 0;
    transitionStart_ = 0;
    transitionTick_ = gtk_widget_add_tick_callback(box_.get(), &GtkViewPeer::onTick, this, nullptr);
    gtk_widget_queue_draw(box_.get());
}

namespace {

std::unique_ptr<ViewPeer> createPeer(View& view) {
    return std::make_unique<GtkViewPeer>(view);
}

}  // namespace

void installViewPeers() {
    View::setPeerFactory(&createPeer);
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

bool hostWidget(View& view, GtkWidget* widget) {
    auto* peer = static_cast<GtkViewPeer*>(view.peer());
    return peer && peer->hostContent(widget);
}

GtkWidget* widgetForView(View& view) {
    auto* peer = static_cast<GtkViewPeer*>(view.peer());
    if (!peer) {
        return nullptr;
    }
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
