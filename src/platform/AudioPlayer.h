#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessera {

// How the preparation of a sound ended, or that it has not yet.
enum class Preroll { Pending, Ready, Failed };

// The one sound of the background player. Destroying it stops the sound and releases the
// output; no callback runs afterwards.
class AudioTrack {
  public:
    virtual ~AudioTrack() = default;

    virtual Preroll preroll() const = 0;
    // Runs once on the main thread when a pending preparation ends (Ready or Failed);
    // never when it has already ended. A second call replaces the first.
    virtual void whenPrerolled(std::function<void(Preroll)> settled) = 0;

    // Starts or resumes; whether the sound is playing afterwards.
    virtual bool play() = 0;
    virtual void pause() = 0;
    // Back to the start; the sound keeps playing or stays paused.
    virtual void rewind() = 0;
    // Back to the start and paused.
    virtual void stop() = 0;
    // 0 to 1.
    virtual void setVolume(float volume) = 0;
};

// A short sound loaded whole, to be played at once and as often as asked.
class PooledSound {
  public:
    virtual ~PooledSound() = default;
    // From the start, over a play still running.
    virtual void play() = 0;
};

// A shown sound screen. Destroying it closes the screen with no answer: its playback
// stops, and a recording not finished is removed.
class AudioScreen {
  public:
    virtual ~AudioScreen() = default;
};

// One row of the list player: its title and the file it plays.
struct PlaylistRow {
    std::string title;
    std::string file;
};

// What the recorder screen reports, on the main thread.
struct RecorderCallbacks {
    // The recording could not start; the screen stays, its buttons as before.
    std::function<void(const std::string& reason)> failed;
    // 使用: the recording is complete at the target; the screen has closed.
    std::function<void()> used;
};

// The audio output of the process and its screens.
class AudioPlayer {
  public:
    virtual ~AudioPlayer() = default;

    // Prepares the file for playback, paused at its start. `finished` runs on the main
    // thread each time the sound reaches its end. The caller keeps one track at a time:
    // the previous is destroyed before the next is opened.
    virtual std::unique_ptr<AudioTrack> open(const std::string& file,
                                             std::function<void()> finished) = 0;

    // Decodes the file whole; no value when it is not a sound this output can play.
    virtual std::unique_ptr<PooledSound> loadSound(const std::string& file) = 0;

    // The list player "播放列表": 关闭 and one row per file; a chosen row plays in a
    // player pushed over the list, whose 返回 (or the end of the file) comes back to it.
    virtual std::unique_ptr<AudioScreen> showPlaylist(std::vector<PlaylistRow> rows) = 0;

    // The recorder "录音": 录音 starts and stops a recording (AIFF, 16-bit big-endian,
    // 44100 Hz, stereo), 播放 plays it, 使用 hands it over, 返回 closes the screen. A
    // recording is written beside the target and moved over it only when it is complete.
    virtual std::unique_ptr<AudioScreen> showRecorder(const std::string& target,
                                                      RecorderCallbacks callbacks) = 0;
};

}  // namespace tessera
