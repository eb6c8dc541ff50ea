/*
 * Builds a spin-button panel for a date or a time and places it either inside a view or in a
 * popover over an anchor. The panel lists itself as a modal screen and reads its value straight
 * from the spin buttons. Its buttons, Escape, a tap outside the popover and the modal screen's
 * calls all end in one function, which takes the widgets down before it runs the callback, because
 * the callback may destroy the panel. A separate watch reports where taps begin on a view's widget
 * for as long as its handle lives.
 */
#include "backends/gtk/GtkDatePanels.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "backends/gtk/GtkViewPeer.h"
#include "util/GLibPtr.h"

namespace tessera::gtk {

namespace {

constexpr const char* kCancel = "取消";
constexpr const char* kDone = "完成";
constexpr int kPanelWidth = 320;
// The height includes the bar: its 40 leaves 162 for the spin buttons.
constexpr int kPanelHeight = 202;
constexpr int kBarHeight = 40;

void installPanelStyles() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    ".tessera-date-bar { background: linear-gradient(to bottom, "
                                    "rgba(47,47,47,0.6), rgba(15,15,15,0.6) 25%, rgba(0,0,0,0.6) "
                                    "50%, rgba(0,0,0,0.6)); }"
                                    ".tessera-date-bar button { color: white; font-size: 12pt; "
                                    "min-width: 41px; min-height: 30px; padding: 0; }"
                                    ".tessera-date-fields { background: @window_bg_color; }",
                                    -1);
    // The display keeps its own reference to the provider, so the local one can go at once. A
    // second call would add the same rules again, which the flag prevents.
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

// One shown panel: the widgets, its listing as a modal screen and the answer. The
// handle owns it: destroying the handle takes the panel away with no answer; an answer
// takes it away first, so the callback runs at most once and may destroy the handle.
class Panel final : public DatePanelHandle, private ModalScreen {
  public:
    Panel(ModalScreens* screens, DatePanelMode mode, const CalendarMoment& preset,
          DatePanelCallback done)
        : mode_(mode), moment_(preset), done_(std::move(done)) {
        installPanelStyles();
        root_ = retainGRef(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
        gtk_widget_set_size_request(root_.get(), -1, kPanelHeight);

        GtkWidget* bar = gtk_center_box_new();
        gtk_widget_add_css_class(bar, "tessera-date-bar");
        gtk_widget_set_size_request(bar, -1, kBarHeight);
        GtkWidget* cancel = barButton(kCancel, G_CALLBACK(&Panel::onCancel));
        GtkWidget* confirm = barButton(kDone, G_CALLBACK(&Panel::onDone));
        gtk_center_box_set_start_widget(GTK_CENTER_BOX(bar), cancel);
        gtk_center_box_set_end_widget(GTK_CENTER_BOX(bar), confirm);
        gtk_box_append(GTK_BOX(root_.get()), bar);

        GtkWidget* fields = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
        gtk_widget_add_css_class(fields, "tessera-date-fields");
        gtk_widget_set_vexpand(fields, TRUE);
        gtk_widget_set_halign(fields, GTK_ALIGN_FILL);
        GtkWidget* centre = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
        gtk_widget_set_hexpand(centre, TRUE);
        gtk_widget_set_halign(centre, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(centre, GTK_ALIGN_CENTER);
        gtk_box_append(GTK_BOX(fields), centre);
        // The day's upper limit comes from the preset's own month: for February 2013 the range is
        // 1 to 28, and the spin button pulls a preset day beyond it back to 28. In time mode the
        // third slot of spins_ stays null.
        if (mode_ == DatePanelMode::Date) {
            spins_[0] = field(centre, 1, 9999, moment_.year, "年");
            spins_[1] = field(centre, 1, 12, moment_.month, "月");
            spins_[2] =
                field(centre, 1, daysInMonth(moment_.year, moment_.month), moment_.day, "日");
        } else {
            spins_[0] = field(centre, 0, 23, moment_.hour, "时");
            spins_[1] = field(centre, 0, 59, moment_.minute, "分");
        }
        gtk_box_append(GTK_BOX(root_.get()), fields);

        GtkEventController* keys = gtk_event_controller_key_new();
        g_signal_connect(keys, "key-pressed", G_CALLBACK(&Panel::onKey), this);
        gtk_widget_add_controller(root_.get(), keys);
        // Listed only once the spin buttons exist, because text() and set() go through spins_.
        if (screens) {
            listed_ = screens->add(*this);
        }
    }

    ~Panel() override { takeDown(); }

    GtkWidget* root() const { return root_.get(); }

    // The popover of a tablet: it holds the panel and is closed with it.
    void holdIn(GtkPopover* popover, GtkWidget* parent) {
        popover_ = retainGRef(GTK_WIDGET(popover));
        gtk_widget_set_size_request(root_.get(), kPanelWidth, kPanelHeight);
        gtk_popover_set_child(popover, root_.get());
        gtk_widget_set_parent(popover_.get(), parent);
        // Connected before the popup, so that no close is missed. The id is kept because takeDown
        // has to silence this handler before it closes the popover itself.
        closedHandler_ = g_signal_connect(popover, "closed", G_CALLBACK(&Panel::onClosed), this);
        gtk_popover_popup(popover);
    }
    void hostIn(View& place) {
        // Only the address is kept, and takeDown uses it to empty the view again, so the view must
        // live until the panel is answered or destroyed.
        place_ = &place;
        hostWidget(place, root_.get());
    }
    // The first field is the year or the hour. A widget outside a window cannot take the focus, so
    // the callers place the panel first.
    void focus() { gtk_widget_grab_focus(GTK_WIDGET(spins_[0])); }

    // --- ModalScreen ------------------------------------------------------------------
    std::string title() const override {
        return mode_ == DatePanelMode::Date ? "选择日期" : "选择时间";
    }
    std::string text() const override {
        const CalendarMoment shown = current();
        return mode_ == DatePanelMode::Date ? dateText(shown) : timeText(shown);
    }
    std::vector<std::string> labels() const override { return {kCancel, kDone}; }
    std::string press(const std::string& label) override {
        if (label == kCancel) {
            answer(std::nullopt);
            return {};
        }
        if (label == kDone) {
            answer(current());
            return {};
        }
        return "the newest screen has no button or row '" + label + "'";
    }
    std::string escape() override {
        answer(std::nullopt);
        return {};
    }
    std::string tapOutside() override {
        if (!popover_) {
            return "the panel lies in the page: a tap beside it does nothing";
        }
        // What GTK does on a tap outside an autohiding popover; "closed" answers.
        gtk_popover_popdown(GTK_POPOVER(popover_.get()));
        // The popdown may have run the callback and destroyed the panel by now, so nothing here
        // may read a member.
        return {};
    }
    std::string placement() const override {
        return popover_ ? popoverPlacement(GTK_POPOVER(popover_.get())) : "in the page";
    }
    std::string set(const std::string& value) override {
        // A time carries no date, so its parser is given the preset too, and only the hour and
        // minute of the result are used. Text that does not parse leaves the fields as they were.
        std::optional<CalendarMoment> moment =
            mode_ == DatePanelMode::Date ? parseDateText(value) : parseTimeText(value, moment_);
        if (!moment) {
            return mode_ == DatePanelMode::Date
                       ? "a date is written yyyy-MM-dd, not '" + value + "'"
                       : "a time is written HH:mm, not '" + value + "'";
        }
        // Year and month go in before the day, because they set the day's range. From 2013-02-10
        // to 2013-03-31 the month first widens the range to 31; with the day set first, it would
        // be cut to 28.
        if (mode_ == DatePanelMode::Date) {
            gtk_spin_button_set_value(spins_[0], moment->year);
            gtk_spin_button_set_value(spins_[1], moment->month);
            gtk_spin_button_set_value(spins_[2], moment->day);
        } else {
            gtk_spin_button_set_value(spins_[0], moment->hour);
            gtk_spin_button_set_value(spins_[1], moment->minute);
        }
        return {};
    }

  private:
    GtkWidget* barButton(const char* label, GCallback clicked) {
        GtkWidget* button = gtk_button_new_with_label(label);
        gtk_widget_set_margin_start(button, 5);
        gtk_widget_set_margin_end(button, 5);
        gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
        gtk_button_set_has_frame(GTK_BUTTON(button), TRUE);
        g_signal_connect(button, "clicked", clicked, this);
        return button;
    }

    // The value is set before the signal is connected, so filling in a field does not call
    // onValueChanged while later slots of spins_ are still null.
    GtkSpinButton* field(GtkWidget* box, int low, int high, int value, const char* unit) {
        GtkWidget* spin = gtk_spin_button_new_with_range(low, high, 1);
        gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spin), TRUE);
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), value);
        gtk_orientable_set_orientation(GTK_ORIENTABLE(spin), GTK_ORIENTATION_VERTICAL);
        g_signal_connect(spin, "value-changed", G_CALLBACK(&Panel::onValueChanged), this);
        gtk_box_append(GTK_BOX(box), spin);
        gtk_box_append(GTK_BOX(box), gtk_label_new(unit));
        return GTK_SPIN_BUTTON(spin);
    }

    int spinValue(int index) const { return gtk_spin_button_get_value_as_int(spins_[index]); }

    // The moment the fields show: the preset with the fields' parts in place.
    CalendarMoment current() const {
        // Starting from the preset keeps the parts that have no field: a preset of 2013-03-08
        // 08:05 in time mode, with the fields at 9 and 30, gives 2013-03-08 09:30.
        CalendarMoment shown = moment_;
        if (mode_ == DatePanelMode::Date) {
            shown.year = spinValue(0);
            shown.month = spinValue(1);
            // The day is held to the month here as well, so the result does not depend on the
            // day's range having followed the month yet: 31 with April gives 30.
            shown.day = std::min(spinValue(2), daysInMonth(shown.year, shown.month));
        } else {
            shown.hour = spinValue(0);
            shown.minute = spinValue(1);
        }
        return shown;
    }

    // The days of the month shown follow its year and month.
    static void onValueChanged(GtkSpinButton*, gpointer data) {
        auto* self = static_cast<Panel*>(data);
        if (self->mode_ != DatePanelMode::Date || !self->spins_[2]) {
            return;
        }
        const int days = daysInMonth(self->spinValue(0), self->spinValue(1));
        // A narrower range also lowers a day beyond it: going from January 31 to February 2013
        // leaves 28, and going back to January does not bring 31 back. That change calls this
        // handler again, but with the same limit, so it ends there.
        gtk_spin_button_set_range(self->spins_[2], 1, days);
    }

    static void onCancel(GtkButton*, gpointer data) { static_cast<Panel*>(data)->answer({}); }
    static void onDone(GtkButton*, gpointer data) {
        auto* self = static_cast<Panel*>(data);
        self->answer(self->current());
    }
    static gboolean onKey(GtkEventControllerKey*, guint key, guint, GdkModifierType,
                          gpointer data) {
        if (key != GDK_KEY_Escape) {
            return FALSE;
        }
        static_cast<Panel*>(data)->answer(std::nullopt);
        return TRUE;
    }
    // The popover went by itself: a tap outside it.
    static void onClosed(GtkPopover*, gpointer data) {
        auto* self = static_cast<Panel*>(data);
        if (!self->takingDown_) {
            self->answer(std::nullopt);
        }
    }

    // Takes the panel away, then answers; the answer may destroy this object.
    void answer(std::optional<CalendarMoment> chosen) {
        // The callback leaves the member before anything closes, so a second answer during
        // takeDown finds nothing to run. A moved-from function may still hold its target, hence
        // the explicit null. It is called from a local because the call may free the panel.
        DatePanelCallback done = std::move(done_);
        done_ = nullptr;
        takeDown();
        if (done) {
            done(chosen);
        }
    }

    // Runs from answer and again from the destructor; by then the popover and the view are null
    // and their steps are skipped. The listing goes first, so a panel being dismantled is no
    // longer offered as a screen.
    void takeDown() {
        listed_.reset();
        takingDown_ = true;
        if (popover_) {
            // Disconnected before the popdown, whose "closed" signal would look like a tap
            // outside. A popover given a parent by hand must also be unparented by hand, while
            // popover_ still holds a reference to it.
            g_signal_handler_disconnect(popover_.get(), closedHandler_);
            gtk_popover_popdown(GTK_POPOVER(popover_.get()));
            gtk_widget_unparent(popover_.get());
            popover_.reset();
        }
        if (place_) {
            hostWidget(*place_, nullptr);
            place_ = nullptr;
        }
    }

    DatePanelMode mode_;
    CalendarMoment moment_;
    DatePanelCallback done_;
    GRefPtr<GtkWidget> root_;
    // Borrowed from the widget tree under root_: year, month and day in date mode, or hour, minute
    // and null in time mode.
    std::array<GtkSpinButton*, 3> spins_{};
    GRefPtr<GtkWidget> popover_;
    gulong closedHandler_ = 0;
    View* place_ = nullptr;
    bool takingDown_ = false;
    ModalScreens::Registration listed_;
};

// A capture-phase click gesture on the page's box: it sees where every tap begins before
// the page does and never claims it, so the page still gets the tap.
class GtkTapWatch final : public TapWatch {
  public:
    GtkTapWatch(GtkWidget* widget, std::function<void(double, double)> tapped)
        : widget_(retainGRef(widget)), tapped_(std::move(tapped)) {
        GtkGesture* click = gtk_gesture_click_new();
        gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(click), GTK_PHASE_CAPTURE);
        g_signal_connect(click, "pressed", G_CALLBACK(&GtkTapWatch::onPressed), this);
        // Adding the controller to the widget hands over the reference made at creation. This
        // second one lets the destructor ask whether the gesture is still attached.
        controller_ = retainGRef(GTK_EVENT_CONTROLLER(click));
        gtk_widget_add_controller(widget_.get(), controller_.get());
    }
    ~GtkTapWatch() override {
        // The widget may have let go of its controllers already (it is being destroyed).
        if (gtk_event_controller_get_widget(controller_.get()) == widget_.get()) {
            // The gesture's signal carries a raw pointer to this watch, so it must not stay on a
            // widget that lives longer.
            gtk_widget_remove_controller(widget_.get(), controller_.get());
        }
    }

  private:
    static void onPressed(GtkGestureClick*, int, double x, double y, gpointer data) {
        static_cast<GtkTapWatch*>(data)->tapped_(x, y);
    }

    GRefPtr<GtkWidget> widget_;
    std::function<void(double, double)> tapped_;
    GRefPtr<GtkEventController> controller_;
};

}  // namespace

std::unique_ptr<DatePanelHandle> GtkDatePanels::showInView(View& place, DatePanelMode mode,
                                                           const CalendarMoment& preset,
                                                           DatePanelCallback done) {
    auto panel = std::make_unique<Panel>(screens_, mode, preset, std::move(done));
    panel->hostIn(place);
    panel->focus();
    return panel;
}

std::unique_ptr<DatePanelHandle> GtkDatePanels::showInPopover(View& anchor, double x, double y,
                                                              DatePanelMode mode,
                                                              const CalendarMoment& preset,
                                                              DatePanelCallback done) {
    auto panel = std::make_unique<Panel>(screens_, mode, preset, std::move(done));
    GtkWidget* parent = widgetForView(anchor);
    if (!parent) {
        return panel;
    }
    GtkWidget* popover = gtk_popover_new();
    // The spot is in the anchor widget's coordinates and loses its fractions: 120.7, 48.2 becomes
    // a square of 10 by 10 at 120, 48.
    const GdkRectangle spot = {static_cast<int>(x), static_cast<int>(y), 10, 10};
    gtk_popover_set_pointing_to(GTK_POPOVER(popover), &spot);
    gtk_popover_set_autohide(GTK_POPOVER(popover), TRUE);
    panel->holdIn(GTK_POPOVER(popover), parent);
    panel->focus();
    return panel;
}

std::unique_ptr<TapWatch> GtkDatePanels::watchTaps(View& view,
                                                   std::function<void(double, double)> tapped) {
    GtkWidget* widget = widgetForView(view);
    if (!widget) {
        // A view without a widget gives no watch, so the caller has to expect null.
        return nullptr;
    }
    return std::make_unique<GtkTapWatch>(widget, std::move(tapped));
}

}  // namespace tessera::gtk
