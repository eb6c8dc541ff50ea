/*
 * Records sound to an AIFF file in a modal window, where the user can hear the result and accept
 * it. Button clicks and calls by label both go through press(), which starts or ends the
 * recording, the playback or the window. A non-null pipeline_ means recording and a non-null
 * playback_ means playing; starting a recording ends the playback first. A one-second timer runs
 * the clock and looks for pipeline errors. The target file changes only when a finished recording
 * is renamed over it, and recorded_ then enables play and use.
 */
#include "backends/gtk/GstAudioScreens.h"

#include <glib/gstdio.h>
#include <gst/gst.h>

#include <functional>
#include <utility>

#include "backends/gtk/ModalListWindow.h"
#include "util/GLibLifetime.h"

namespace tessera::gtk {

namespace {

constexpr const char* kBack = "返回";
constexpr const char* kRecorderTitle = "录音";
constexpr const char* kRecord = "录音";
constexpr const char* kPlay = "播放";
constexpr const char* kUse = "使用";
// Begins with a space, unlike clockText(0). It is set when a recording starts and again when one
// is finished.
constexpr const char* kStartClock = " 00:00:00";
// How long finishing a recording may take before it counts as failed.
constexpr GstClockTime kFinishLimit = 5 * GST_SECOND;

// Gives hours, minutes and seconds as two digits each: 3725 becomes 01:02:05. The hours wrap at
// 99, so 356400 seconds show as 00:00:00 again, in step with the wrap in onTick().
std::string clockText(gint64 seconds) {
    char text[16];
    g_snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>((seconds / 3600) % 99),
               static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
    return text;
}

// The button shows only an icon, so the label is given both as the tooltip and as the accessible
// name. The -1 ends the property list.
GtkWidget* imageButton(const char* icon, const char* label) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon);
    gtk_widget_set_tooltip_text(button, label);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, label,
                                   -1);
    return button;
}

// The recorder. A recording goes into a hidden file beside the target and is moved over
// it when it has been finished; 返回 or the screen going while it records removes it.
class RecorderWindow final : public AudioScreen, private ModalScreen {
  public:
    // controls() runs while frame_ is being constructed and stores its widgets in members. That
    // works because clock_ and the widget pointers are declared before frame_: their initialisers
    // have already run and cannot reset what controls() stored.
    RecorderWindow(const AudioScreenPlace& place, std::string target, RecorderCallbacks callbacks)
        : place_(place),
          target_(std::move(target)),
          partial_(partialPath(target_)),
          callbacks_(std::move(callbacks)),
          frame_(place.parent, kRecorderTitle, kBack, 360, 360, controls(),
                 {[this] { close(); }, {}, {}}) {
        // The recorder has no rows to show, so the list of the shared window is hidden and only
        // the controls remain.
        gtk_widget_set_visible(GTK_WIDGET(frame_.list()), FALSE);
        frame_.present();
        if (place.screens) {
            listed_ = place.screens->add(*this);
        }
    }
    ~RecorderWindow() override { close(); }

    std::string title() const override { return kRecorderTitle; }
    std::string text() const override { return clock_; }
    std::vector<std::string> labels() const override { return {kBack, kRecord, kPlay, kUse}; }
    // Returns an empty string when the label was acted on, otherwise the reason it was not. After
    // the action no member is read, so the rule holds that a callback run by use() may let go of
    // this window.
    std::string press(const std::string& label) override {
        if (label == kBack) {
            close();
        } else if (label == kRecord) {
            toggleRecording();
        } else if (label == kPlay || label == kUse) {
            GtkWidget* button = label == kPlay ? playButton_ : useButton_;
            // A click cannot reach an insensitive button but a call by label can, so the state of
            // the button is checked here. This keeps play and use out of reach during a recording.
            if (!gtk_widget_get_sensitive(button)) {
                return label + " is disabled";
            }
            if (label == kPlay) {
                togglePlayback();
            } else {
                use();
            }
        } else {
            return "the newest screen has no button or row '" + label + "'";
        }
        return {};
    }
    std::string escape() override { return press(kBack); }

  private:
    // Turns /a/b.aiff into /a/.b.aiff.recording. Without a slash, rfind gives npos and npos + 1
    // wraps to 0, so b.aiff becomes .b.aiff.recording. Staying in the directory of the target lets
    // the final rename replace the file in one step instead of copying between file systems.
    static std::string partialPath(const std::string& target) {
        const size_t slash = target.rfind('/');
        return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".recording";
    }

    GtkWidget* controls() {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
        gtk_widget_set_margin_top(box, 24);
        gtk_widget_set_margin_start(box, 24);
        gtk_widget_set_margin_end(box, 24);
        GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
        dot_ = gtk_label_new("●");
        gtk_widget_set_opacity(dot_, 0.3);
        clockLabel_ = gtk_label_new(clock_.c_str());
        gtk_widget_add_css_class(clockLabel_, "title-1");
        gtk_widget_add_css_class(clockLabel_, "numeric");
        gtk_box_append(GTK_BOX(top), dot_);
        gtk_box_append(GTK_BOX(top), clockLabel_);
        gtk_box_append(GTK_BOX(box), top);
        slider_ = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 1, 0.1);
        gtk_scale_set_draw_value(GTK_SCALE(slider_), FALSE);
        gtk_widget_set_visible(slider_, FALSE);
        g_signal_connect(slider_, "change-value", G_CALLBACK(&RecorderWindow::onSlider), this);
        gtk_box_append(GTK_BOX(box), slider_);
        GtkWidget* times = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        leftLabel_ = gtk_label_new("00:00:00");
        rightLabel_ = gtk_label_new("");
        gtk_widget_set_hexpand(leftLabel_, TRUE);
        gtk_label_set_xalign(GTK_LABEL(leftLabel_), 0);
        gtk_box_append(GTK_BOX(times), leftLabel_);
        gtk_box_append(GTK_BOX(times), rightLabel_);
        gtk_box_append(GTK_BOX(box), times);
        GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
        gtk_widget_set_halign(buttons, GTK_ALIGN_CENTER);
        recordButton_ = imageButton("media-record-symbolic", kRecord);
        playButton_ = imageButton("media-playback-start-symbolic", kPlay);
        useButton_ = imageButton("object-select-symbolic", kUse);
        // Nothing has been recorded in this window yet, so play and use stay off even if the
        // target file already exists.
        gtk_widget_set_sensitive(playButton_, FALSE);
        gtk_widget_set_sensitive(useButton_, FALSE);
        for (GtkWidget* button : {recordButton_, playButton_, useButton_}) {
            g_signal_connect(button, "clicked", G_CALLBACK(&RecorderWindow::onClicked), this);
            gtk_box_append(GTK_BOX(buttons), button);
        }
        gtk_box_append(GTK_BOX(box), buttons);
        return box;
    }

    static void onClicked(GtkButton* button, gpointer data) {
        auto* self = static_cast<RecorderWindow*>(data);
        GtkWidget* widget = GTK_WIDGET(button);
        self->press(widget == self->recordButton_ ? kRecord
                    : widget == self->playButton_ ? kPlay
                                                  : kUse);
    }
    // The change-value signal comes from the user moving the slider, not from
    // gtk_range_set_value(), so the updates in showPlayback() do not cause seeks. Returning FALSE
    // lets GTK move the slider as well.
    static gboolean onSlider(GtkRange*, GtkScrollType, double value, gpointer data) {
        auto* self = static_cast<RecorderWindow*>(data);
        if (self->playback_) {
            self->playback_->seek(value);
        }
        return FALSE;
    }

    // The text is kept even when the window is closed, because text() reads clock_; the label is
    // touched only while the window is open.
    void showClock(const std::string& text) {
        clock_ = text;
        if (frame_.isOpen()) {
            gtk_label_set_text(GTK_LABEL(clockLabel_), clock_.c_str());
        }
    }

    void toggleRecording() {
        if (pipeline_) {
            finishRecording();
        } else {
            startRecording();
        }
    }

    // On success pipeline_ is set and the timer runs. On failure pipeline_ stays null, the partial
    // file is removed and the buttons go back to what recorded_ allows, so an earlier recording
    // can still be played and used.
    void startRecording() {
        stopPlayback();
        gtk_widget_set_sensitive(playButton_, FALSE);
        gtk_widget_set_sensitive(useButton_, FALSE);
        g_remove(partial_.c_str());
        const std::string source = place_.audioSource.empty() ? "autoaudiosrc" : place_.audioSource;
        GError* error = nullptr;
        // AIFF stores its samples big-endian, hence S16BE; the convert and resample elements adapt
        // whatever the source delivers to this format.
        GstElement* pipeline =
            gst_parse_launch((source + " ! audioconvert ! audioresample ! "
                                       "audio/x-raw,format=S16BE,rate=44100,channels=2 ! aiffmux ! "
                                       "filesink name=out")
                                 .c_str(),
                             &error);
        // The parser may report an error and still return a pipeline. This reason is therefore
        // used only when no pipeline came back; a pipeline that fails to start replaces it below.
        std::string reason = error ? error->message : "the recorder cannot be made";
        g_clear_error(&error);
        if (pipeline) {
            GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
            if (out) {
                // The path is set as a property rather than written into the pipeline text, where
                // spaces or quotes in it would be parsed. The lookup by name returned a reference
                // of its own, which is released afterwards.
                g_object_set(out, "location", partial_.c_str(), nullptr);
                gst_object_unref(out);
            }
            // Only a failure known at once is caught here. A source that fails later posts an
            // error on the bus, which onTick() picks up.
            if (gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
                pipeline_ = pipeline;
            } else {
                gst_element_set_state(pipeline, GST_STATE_NULL);
                gst_object_unref(pipeline);
                reason = "the recorder cannot start";
            }
        }
        if (!pipeline_) {
            g_remove(partial_.c_str());
            gtk_widget_set_sensitive(playButton_, recorded_);
            gtk_widget_set_sensitive(useButton_, recorded_);
            if (callbacks_.failed) {
                callbacks_.failed(reason);
            }
            return;
        }
        seconds_ = 0;
        showClock(kStartClock);
        tick_ = g_timeout_add_seconds(1, &RecorderWindow::onTick, this);
    }

    // Runs once a second while recording. The bus has no watch of its own, so an error is noticed
    // at the next tick, up to about a second late.
    static gboolean onTick(gpointer data) {
        auto* self = static_cast<RecorderWindow*>(data);
        self->seconds_ = (self->seconds_ + 1) % (99 * 3600);
        self->showClock(clockText(self->seconds_));
        self->dotOn_ = !self->dotOn_;
        gtk_widget_set_opacity(self->dot_, self->dotOn_ ? 1.0 : 0.3);
        // A source that failed on its own ends the recording.
        GstBus* bus = gst_element_get_bus(self->pipeline_);
        GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        gst_object_unref(bus);
        if (message) {
            gst_message_unref(message);
            // Returning G_SOURCE_REMOVE ends this timer, so its id is cleared first; otherwise
            // stopTick() inside discardRecording() would remove the source as well.
            self->tick_ = 0;
            self->discardRecording();
            if (self->callbacks_.failed) {
                self->callbacks_.failed("the recording stopped on an error");
            }
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    }

    // Used by both ways of ending a recording, and also when none is running: a tick_ of 0 means
    // there is no timer to remove.
    void stopTick() {
        if (tick_ != 0) {
            g_source_remove(tick_);
            tick_ = 0;
        }
        dotOn_ = false;
        if (frame_.isOpen()) {
            gtk_widget_set_opacity(dot_, 0.3);
        }
    }

    // Ends the recording with its headers written, then moves it over the target.
    void finishRecording() {
        stopTick();
        // The muxer completes the file header only at the end of the stream. Setting the pipeline
        // to NULL without this event would leave a file with unfinished sizes.
        gst_element_send_event(pipeline_, gst_event_new_eos());
        GstBus* bus = gst_element_get_bus(pipeline_);
        // Waits on the calling thread for up to kFinishLimit, so the window does not respond
        // meanwhile. A null message means the time ran out, which counts as a failure just as an
        // error does.
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, kFinishLimit, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        gst_object_unref(bus);
        const bool finished = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        if (message) {
            gst_message_unref(message);
        }
        // The pipeline is shut down before the rename, so filesink has closed the file by the time
        // it takes the target's name.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
        if (!finished || g_rename(partial_.c_str(), target_.c_str()) != 0) {
            g_remove(partial_.c_str());
            if (callbacks_.failed) {
                callbacks_.failed("the recording cannot be finished");
            }
        } else {
            recorded_ = true;
            // The length counts timer ticks, not samples: a recording stopped after 3.7 seconds
            // has seen three ticks and shows 00:00:03. After a failure length_ and recorded_ keep
            // the values of the last good recording.
            length_ = clockText(seconds_);
        }
        showClock(kStartClock);
        gtk_label_set_text(GTK_LABEL(leftLabel_), "00:00:00");
        gtk_label_set_text(GTK_LABEL(rightLabel_), length_.c_str());
        gtk_widget_set_visible(slider_, recorded_);
        gtk_widget_set_sensitive(playButton_, recorded_);
        gtk_widget_set_sensitive(useButton_, recorded_);
    }

    // Stops a recording and removes its file: the target keeps the last whole one.
    void discardRecording() {
        stopTick();
        if (pipeline_) {
            gst_element_set_state(pipeline_, GST_STATE_NULL);
            gst_object_unref(pipeline_);
            pipeline_ = nullptr;
        }
        // Done even when no recording is running, which also clears away a leftover partial file.
        // The target is not touched.
        g_remove(partial_.c_str());
        if (frame_.isOpen()) {
            gtk_widget_set_sensitive(playButton_, recorded_);
            gtk_widget_set_sensitive(useButton_, recorded_);
        }
    }

    void togglePlayback() {
        if (playback_) {
            stopPlayback();
            return;
        }
        // The end is reported from inside the playback's own callback, so stopPlayback(), which
        // destroys the playback, is put off through runSoonWhile(). It is tied to lifetime_, so it
        // does not run on a window that is gone.
        playback_ = std::make_unique<SoundPlayback>(
            target_, place_.audioSink, place_.prepareLimit,
            [this] { runSoonWhile(lifetime_.weak(), [this] { stopPlayback(); }); });
        // Five updates a second keep the slider moving smoothly, while the clock label changes
        // only with whole seconds.
        refresh_ = OwnedSource::repeating(std::chrono::milliseconds(200),
                                          [this] { return showPlayback(); });
    }

    // The slider and clock follow the playback; false once it has ended.
    bool showPlayback() {
        if (!playback_) {
            return false;
        }
        const double duration = playback_->duration();
        const double position = playback_->position();
        // The duration is 0 until the pipeline knows it. The old range is kept until then, since a
        // range from 0 to 0 would leave the slider no room to move.
        if (duration > 0) {
            gtk_range_set_range(GTK_RANGE(slider_), 0, duration);
        }
        gtk_range_set_value(GTK_RANGE(slider_), position);
        gtk_label_set_text(GTK_LABEL(leftLabel_), clockText(static_cast<gint64>(position)).c_str());
        return true;
    }

    // Also called when nothing is playing, by startRecording() and close(), so it must work with
    // an empty playback_.
    void stopPlayback() {
        playback_.reset();
        refresh_.cancel();
        if (frame_.isOpen()) {
            gtk_range_set_value(GTK_RANGE(slider_), 0);
            gtk_label_set_text(GTK_LABEL(leftLabel_), "00:00:00");
        }
    }

    void use() {
        // The callbacks are moved to a local first: used() can then run to its end even if it
        // destroys this window and its members. It is called last, when playback has stopped and
        // the window is closed.
        RecorderCallbacks callbacks = std::move(callbacks_);
        close();
        if (callbacks.used) {
            callbacks.used();
        }
    }

    // Reached from the back button, use() and the destructor, so it can run more than once. The
    // frame is closed last because the steps before it still reset widgets if the window is open;
    // on a later run they see it closed and leave the widgets alone.
    void close() {
        stopPlayback();
        discardRecording();
        listed_.reset();
        frame_.close();
    }

    AudioScreenPlace place_;
    std::string target_;
    std::string partial_;
    RecorderCallbacks callbacks_;
    std::string clock_ = kStartClock;
    std::string length_;
    gint64 seconds_ = 0;
    bool recorded_ = false;
    bool dotOn_ = false;
    guint tick_ = 0;
    OwnedSource refresh_;
    GstElement* pipeline_ = nullptr;
    GtkWidget* dot_ = nullptr;
    GtkWidget* clockLabel_ = nullptr;
    GtkWidget* slider_ = nullptr;
    GtkWidget* leftLabel_ = nullptr;
    GtkWidget* rightLabel_ = nullptr;
    GtkWidget* recordButton_ = nullptr;
    GtkWidget* playButton_ = nullptr;
    GtkWidget* useButton_ = nullptr;
    // Must stay below the widget pointers and clock_, which controls() uses while this member is
    // being constructed.
    ModalListWindow frame_;
    std::unique_ptr<SoundPlayback> playback_;
    Lifetime lifetime_;
    ModalScreens::Registration listed_;
};

}  // namespace

std::unique_ptr<AudioScreen> showRecorderWindow(const AudioScreenPlace& place,
                                                const std::string& target,
                                                RecorderCallbacks callbacks) {
    return std::make_unique<RecorderWindow>(place, target, std::move(callbacks));
}

}  // namespace tessera::gtk
