#pragma once

#include <functional>
#include <memory>
#include <string>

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

// The audio output of the process.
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
};

}  // namespace tessera
