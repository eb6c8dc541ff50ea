/*
 * Shows a playlist as a modal list window and plays the chosen row in a second window pushed over
 * it. Activating a row, or pressing its label through the ModalScreens interface, ends in the same
 * play(), which builds a player that starts its file at once. The list window owns that player,
 * and the player goes back by calling a function that makes the list destroy it. Both windows
 * register with the modal screens when there are some, and withdraw before their frame closes.
 */
#include "backends/gtk/GstAudioScreens.h"


#include <functional>
#include <utility>

#include "backends/gtk/ModalListWindow.h"
#include "util/GLibLifetime.h"

namespace tessera::gtk {

namespace {

constexpr const char* kPlaylistTitle = "播放列表";
constexpr const char* kClose = "关闭";
constexpr const char* kBack = "返回";

// The player pushed over the list: the row's title, 返回, the file playing at once.
class PushedPlayer final : private ModalScreen {
  public:
    PushedPlayer(GtkWindow* parent, ModalScreens* screens, const PlaylistRow& row,
                 const AudioScreenPlace& place, std::function<void()> back)
        : title_(row.title),
          back_(std::move(back)),
          frame_(parent, title_.c_str(), kBack, 360, 200, nullptr, {[this] { back_(); }, {}, {}}),
          playback_(row.file, place.audioSink, place.prepareLimit,
                    [this] { runSoonWhile(lifetime_.weak(), back_); }) {
        frame_.present();
        if (screens) {
            listed_ = screens->add(*this);
        }
    }
    ~PushedPlayer() override {
        listed_.reset();
        frame_.close();
    }
    std::string title() const override { return title_; }
    std::string text() const override { return {}; }
    std::vector<std::string> labels() const override { return {kBack}; }
    // An empty result means the press was handled; otherwise the text says what was missing. back_
    // destroys this object, so no member may be used after it.
    std::string press(const std::string& label) override {
        if (label != kBack) {
            return "the newest screen has no button or row '" + label + "'";
        }
        back_();
        return {};
    }
    std::string escape() override { return press(kBack); }

  private:
    std::string title_;
    std::function<void()> back_;
    ModalListWindow frame_;
    // When the sound ends, back_ goes through runSoonWhile instead of being called directly,
    // because it destroys this player together with the playback that is reporting.
    SoundPlayback playback_;
    Lifetime lifetime_;
    ModalScreens::Registration listed_;
};

class PlaylistWindow final : public AudioScreen, private ModalScreen {
  public:
    PlaylistWindow(const AudioScreenPlace& place, std::vector<PlaylistRow> rows)
        : place_(place),
          rows_(std::move(rows)),
          frame_(place.parent, kPlaylistTitle, kClose, 360, 480, nullptr,
                 {[this] { close(); }, [this](size_t row) { play(row); }, {}}) {
        // Labels are appended in the order of rows_, so a row's position in the list is also its
        // index there.
        for (const PlaylistRow& row : rows_) {
            GtkWidget* label = gtk_label_new(row.title.c_str());
            gtk_label_set_xalign(GTK_LABEL(label), 0);
            gtk_widget_set_margin_start(label, 12);
            gtk_widget_set_margin_top(label, 10);
            gtk_widget_set_margin_bottom(label, 10);
            gtk_list_box_append(frame_.list(), label);
        }
        frame_.present();
        if (place.screens) {
            listed_ = place.screens->add(*this);
        }
    }
    ~PlaylistWindow() override { close(); }

    std::string title() const override { return kPlaylistTitle; }
    std::string text() const override { return {}; }
    // The close label comes first, then the titles in list order; a title that occurs twice is
    // listed twice.
    std::vector<std::string> labels() const override {
        std::vector<std::string> labels{kClose};
        for (const PlaylistRow& row : rows_) {
            labels.push_back(row.title);
        }
        return labels;
    }
    std::string press(const std::string& label) override {
        if (label == kClose) {
            close();
            return {};
        }
        // The first matching title wins: with rows A, B, A, pressing A plays index 0.
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].title == label) {
                play(i);
                return {};
            }
        }
        return "the newest screen has no button or row '" + label + "'";
    }
    std::string escape() override { return press(kClose); }

  private:
    void play(size_t row) {
        // Ignores an index past the end, such as 3 in a list of three, and any row once the list
        // window is closed.
        if (row >= rows_.size() || !frame_.isOpen()) {
            return;
        }
        // The old player goes before the new one is built. Assignment alone would construct the
        // new one first, and both would sound and be listed for a moment.
        pushed_.reset();
        pushed_ = std::make_unique<PushedPlayer>(frame_.window(), place_.screens, rows_[row],
                                                 place_, [this] { pushed_.reset(); });
    }
    // Works from the top down: the pushed player has this window as its parent, so it goes first.
    // The destructor calls this again after a close by the user.
    void close() {
        pushed_.reset();
        listed_.reset();
        frame_.close();
    }

    // A copy, since play() needs the sink, limit and screens long after the constructor's argument
    // may have gone.
    AudioScreenPlace place_;
    std::vector<PlaylistRow> rows_;
    ModalListWindow frame_;
    // Declared after frame_, so it is destroyed before the window it was pushed over.
    std::unique_ptr<PushedPlayer> pushed_;
    ModalScreens::Registration listed_;
};

}  // namespace

std::unique_ptr<AudioScreen> showPlaylistWindow(const AudioScreenPlace& place,
                                                std::vector<PlaylistRow> rows) {
    return std::make_unique<PlaylistWindow>(place, std::move(rows));
}

}  // namespace tessera::gtk
