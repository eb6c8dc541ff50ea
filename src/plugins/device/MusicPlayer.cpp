/*
 * Plays one sound for the whole process on behalf of several pages. The track, its volume, the
 * owning page and the pages waiting for preparation live in one static SharedPlayer, so pause,
 * stop and volume calls act on the sound whichever page opened it. openWithPath replaces the sound
 * and takes ownership; playAudio starts it or queues the page until preparation settles. The raw
 * pointers in owner and waiting stay valid because the destructor removes its object from both.
 */
#include "plugins/device/MusicPlayer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/AudioPlayer.h"
#include "platform/Platform.h"
#include "plugins/device/EUExAudio.h"

namespace tessera {

namespace {
constexpr int kNotPlaying = 1010203;
constexpr float kOpeningVolume = 0.5f;

// The player of the process: one sound, the page that opened it, and the pages whose play
// waits for its preparation.
struct SharedPlayer {
    std::unique_ptr<AudioTrack> track;
    float volume = kOpeningVolume;
    PFMusicPlayer* owner = nullptr;
    std::vector<PFMusicPlayer*> waiting;
};

SharedPlayer& shared() {
    static SharedPlayer player;
    return player;
}

void forget(PFMusicPlayer* player) {
    auto& waiting = shared().waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), player), waiting.end());
}
}  // namespace

PFMusicPlayer::PFMusicPlayer(EUExAudio& euex) : euexObj(euex) {}

PFMusicPlayer::~PFMusicPlayer() {
    // The track itself is left alone: without a prior release the sound may go on, and its end
    // finds no owner to tell.
    forget(this);
    if (shared().owner == this) {
        shared().owner = nullptr;
    }
}

float PFMusicPlayer::steppedUp(float volume) {
    // A step past the limit is dropped, not clamped: 0.5 becomes 0.6, but 0.95 stays 0.95.
    const double next = static_cast<double>(volume) + 0.1;
    return next <= 1.0 ? static_cast<float>(next) : volume;
}

float PFMusicPlayer::steppedDown(float volume) {
    const double next = static_cast<double>(volume) - 0.1;
    return next >= 0.0 ? static_cast<float>(next) : volume;
}

float PFMusicPlayer::volume() {
    return shared().volume;
}

void PFMusicPlayer::release() {
    // Leaves the queue first, so this page is not among those told below.
    forget(this);
    SharedPlayer& player = shared();
    if (player.owner == this) {
        player.owner = nullptr;
        // The waiting pages of other views hear that nothing will play.
        std::vector<PFMusicPlayer*> waiting = std::move(player.waiting);
        // A moved-from vector has unspecified contents, so it is emptied explicitly.
        player.waiting.clear();
        player.track.reset();
        for (PFMusicPlayer* other : waiting) {
            other->euexObj.sendFault(kNotPlaying);
        }
    }
}

void PFMusicPlayer::openWithPath(const std::string& file) {
    SharedPlayer& player = shared();
    // Taken before the track goes, so that the list belongs to the new sound from here on; a page
    // that queued and now reopens gets the fault too.
    std::vector<PFMusicPlayer*> waiting = std::move(player.waiting);
    player.waiting.clear();
    player.track.reset();
    player.owner = this;
    player.volume = kOpeningVolume;
    // The end goes to whichever page holds the sound when it ends; never to one that is gone.
    player.track = platform().audio->open(file, [] {
        if (PFMusicPlayer* owner = shared().owner) {
            owner->euexObj.sendPlayFinished();
        }
    });
    if (player.track) {
        player.track->setVolume(player.volume);
    }
    // A play that waited for the sound just replaced will not start.
    for (PFMusicPlayer* other : waiting) {
        other->euexObj.sendFault(kNotPlaying);
    }
}

void PFMusicPlayer::playAudio() {
    SharedPlayer& player = shared();
    if (!player.track || player.track->preroll() == Preroll::Failed) {
        euexObj.sendFault(kNotPlaying);
        return;
    }
    if (player.track->preroll() == Preroll::Pending) {
        // A page queues once however often it calls play, so a failed preparation is reported to
        // it once.
        if (std::find(player.waiting.begin(), player.waiting.end(), this) == player.waiting.end()) {
            player.waiting.push_back(this);
        }
        player.track->whenPrerolled([](Preroll outcome) {
            // The callback captures nothing and looks up the shared state when it runs, so pages
            // gone in the meantime are not touched. One start serves all the waiting pages.
            SharedPlayer& settled = shared();
            std::vector<PFMusicPlayer*> waiting = std::move(settled.waiting);
            settled.waiting.clear();
            const bool playing =
                outcome == Preroll::Ready && settled.track && settled.track->play();
            if (!playing) {
                for (PFMusicPlayer* other : waiting) {
                    other->euexObj.sendFault(kNotPlaying);
                }
            }
        });
        return;
    }
    if (!player.track->play()) {
        euexObj.sendFault(kNotPlaying);
    }
}

void PFMusicPlayer::pauseAudio() {
    if (shared().track) {
        shared().track->pause();
    }
}

void PFMusicPlayer::replayAudio() {
    SharedPlayer& player = shared();
    // Ready is required: before preparation ends, or after it failed, the call does nothing and
    // sends no fault.
    if (player.track && player.track->preroll() == Preroll::Ready) {
        player.track->rewind();
        player.track->play();
    }
}

void PFMusicPlayer::stopAudio() {
    if (shared().track) {
        shared().track->stop();
    }
}

void PFMusicPlayer::volumeUpAudio() {
    SharedPlayer& player = shared();
    // Stored even without a track, though the next openWithPath goes back to 0.5.
    player.volume = steppedUp(player.volume);
    if (player.track) {
        player.track->setVolume(player.volume);
    }
}

void PFMusicPlayer::volumeDownAudio() {
    SharedPlayer& player = shared();
    player.volume = steppedDown(player.volume);
    if (player.track) {
        player.track->setVolume(player.volume);
    }
}

}  // namespace tessera
