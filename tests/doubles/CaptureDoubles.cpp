/*
 * Stands in for camera, scanner and video player screens so that a test can answer them by hand.
 * Showing a screen stores the caller's callback in a state shared with the returned handle, and a
 * later answer from the test takes that callback out and runs it. A callback still stored is what
 * marks a screen as open. The handles hold the state weakly, so one may outlive the double that
 * made it.
 */
#include "doubles/CaptureDoubles.h"

#include <fstream>
#include <utility>

namespace tessera::testing {

namespace {

class ScriptedScreen final : public CaptureScreen {
  public:
    explicit ScriptedScreen(std::weak_ptr<ScriptedCapture::State> state)
        : state_(std::move(state)) {}
    // Clears all three slots whatever kind of screen this was, so a handle has to go before the
    // next screen is shown. An answered screen has left its slot empty already and is not counted
    // as closed.
    ~ScriptedScreen() override {
        if (auto state = state_.lock()) {
            if (state->photo || state->clip || state->scan) {
                ++state->closed;
            }
            state->photo = nullptr;
            state->clip = nullptr;
            state->scan = nullptr;
        }
    }

  private:
    std::weak_ptr<ScriptedCapture::State> state_;
};

class ScriptedPlayerScreen final : public PlayerScreen {
  public:
    explicit ScriptedPlayerScreen(std::weak_ptr<ScriptedVideoPlayer::State> state)
        : state_(std::move(state)) {}
    ~ScriptedPlayerScreen() override {
        if (auto state = state_.lock()) {
            state->open = false;
        }
    }

  private:
    std::weak_ptr<ScriptedVideoPlayer::State> state_;
};

// Takes the callback out first, so that the answer may destroy the screen.
template <typename Callback, typename... Args>
bool answer(Callback& slot, Args&&... args) {
    if (!slot) {
        return false;
    }
    Callback done = std::move(slot);
    // Moving from a callable need not leave it empty, so the slot is reset by hand. This has to
    // come before the call: a screen destroyed inside the callback then finds nothing open and
    // leaves the closed count alone.
    slot = nullptr;
    done(std::forward<Args>(args)...);
    return true;
}

}  // namespace

std::unique_ptr<CaptureScreen> ScriptedCapture::showPhotoScreen(PhotoCallback done) {
    ++state_->shown;
    state_->photo = std::move(done);
    return std::make_unique<ScriptedScreen>(state_);
}

std::unique_ptr<CaptureScreen> ScriptedCapture::showClipScreen(const std::string& target,
                                                               ClipCallback done) {
    ++state_->shown;
    state_->clip = std::move(done);
    state_->clipTarget = target;
    return std::make_unique<ScriptedScreen>(state_);
}

std::unique_ptr<CaptureScreen> ScriptedCapture::showScanner(ScanCallback done) {
    ++state_->shown;
    state_->scan = std::move(done);
    return std::make_unique<ScriptedScreen>(state_);
}

bool ScriptedCapture::takePhoto(PixelImage frame) {
    return answer(state_->photo, PhotoOutcome{PhotoOutcome::Kind::Taken, std::move(frame)});
}
bool ScriptedCapture::cancelPhoto() {
    return answer(state_->photo, PhotoOutcome{PhotoOutcome::Kind::Cancelled, {}});
}
bool ScriptedCapture::failPhoto() {
    return answer(state_->photo, PhotoOutcome{PhotoOutcome::Kind::Failed, {}});
}
bool ScriptedCapture::keepClip(const std::string& bytes) {
    if (!state_->clip) {
        return false;
    }
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the callback runs and may read it.
    std::ofstream(state_->clipTarget, std::ios::binary | std::ios::trunc) << bytes;
    return answer(state_->clip, ClipOutcome::Kept);
}
bool ScriptedCapture::cancelClip() {
    return answer(state_->clip, ClipOutcome::Cancelled);
}
bool ScriptedCapture::scan(ScannedCode code) {
    return answer(state_->scan, std::move(code));
}
bool ScriptedCapture::cancelScanner() {
    // The reader closes itself and answers nothing.
    if (!state_->scan) {
        return false;
    }
    state_->scan = nullptr;
    return true;
}

std::unique_ptr<PlayerScreen> ScriptedVideoPlayer::showPlayer(const std::string& address,
                                                              std::function<void()>) {
    state_->addresses.push_back(address);
    state_->open = true;
    return std::make_unique<ScriptedPlayerScreen>(state_);
}

PixelImage solidImage(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    // Rows are packed without padding, three bytes a pixel: a 4 x 2 image has rows of 12 bytes and
    // 24 bytes in all. A width or height of zero gives no bytes.
    PixelImage image{width, height, width * 3, {}};
    image.rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (int i = 0; i < width * height; ++i) {
        image.rgb.insert(image.rgb.end(), {red, green, blue});
    }
    return image;
}

}  // namespace tessera::testing
