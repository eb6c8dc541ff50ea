#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioPlayer.h"

namespace tessera::testing {

// An audio output the test drives: files whose text begins with "sound" are sounds, any
// other fails its preparation (or, for the pool, its load). A track prepares at once
// unless `prerollAtOnce` is false; then the test settles it.
class ScriptedAudio final : public AudioPlayer {
  public:
    std::unique_ptr<AudioTrack> open(const std::string& file,
                                     std::function<void()> finished) override;
    std::unique_ptr<PooledSound> loadSound(const std::string& file) override;
    std::unique_ptr<AudioScreen> showPlaylist(std::vector<PlaylistRow> rows) override;
    std::unique_ptr<AudioScreen> showRecorder(const std::string& target,
                                              RecorderCallbacks callbacks) override;

    struct Screens {
        std::vector<PlaylistRow> rows;
        bool playlistOpen = false;
        std::string target;
        RecorderCallbacks recorder;
        bool recorderOpen = false;
        int shown = 0;
        int closed = 0;  // closed by their handle
    };
    const Screens& screens() const { return *screens_; }
    // The recorder's answers; false when it is not open. Using writes the bytes first.
    bool useRecording(const std::string& bytes);
    bool failRecording(const std::string& reason);

    struct Track {
        std::string file;
        Preroll preroll = Preroll::Pending;
        std::function<void(Preroll)> settled;
        std::function<void()> finished;
        bool playing = false;
        bool rewound = false;
        bool alive = true;
        float volume = -1;
    };
    struct Pooled {
        std::string file;
        int plays = 0;
        bool alive = true;
    };

    bool prerollAtOnce = true;
    // The track opened last; nothing before the first open.
    std::shared_ptr<Track> last() const { return tracks_.empty() ? nullptr : tracks_.back(); }
    const std::vector<std::shared_ptr<Track>>& tracks() const { return tracks_; }
    const std::vector<std::shared_ptr<Pooled>>& pooled() const { return pooled_; }

    // Ends the pending preparation of the last track: Ready for a sound, else Failed.
    void settle();
    // The last track reaches its end (it stops playing).
    void finish();

  private:
    std::shared_ptr<Screens> screens_ = std::make_shared<Screens>();
    std::vector<std::shared_ptr<Track>> tracks_;
    std::vector<std::shared_ptr<Pooled>> pooled_;
};

}  // namespace tessera::testing
