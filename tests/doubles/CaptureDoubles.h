#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/CaptureDevice.h"

namespace tessera::testing {

// A camera the test answers. One screen at a time is open, as in the real backend: a
// shown screen's handle going closes it, and its answer can no longer be given.
class ScriptedCapture final : public CaptureDevice {
  public:
    bool cameraExists() override { return hasCamera; }
    std::unique_ptr<CaptureScreen> showPhotoScreen(PhotoCallback done) override;
    std::unique_ptr<CaptureScreen> showClipScreen(const std::string& target,
                                                  ClipCallback done) override;
    std::unique_ptr<CaptureScreen> showScanner(ScanCallback done) override;

    bool hasCamera = true;

    struct State {
        PhotoCallback photo;
        ClipCallback clip;
        ScanCallback scan;
        std::string clipTarget;
        int shown = 0;   // screens presented so far
        int closed = 0;  // screens closed by their handle, with no answer
    };
    const State& state() const { return *state_; }
    bool photoOpen() const { return state_->photo != nullptr; }
    bool clipOpen() const { return state_->clip != nullptr; }
    bool scannerOpen() const { return state_->scan != nullptr; }

    // The answers; false when no such screen is open.
    bool takePhoto(PixelImage frame);
    bool cancelPhoto();
    bool failPhoto();
    // Keeping writes the bytes into the clip's target first.
    bool keepClip(const std::string& bytes = "clip");
    bool cancelClip();
    bool scan(ScannedCode code);
    bool cancelScanner();

  private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A player the test reads: every address shown, and whether its screen is still open.
class ScriptedVideoPlayer final : public VideoPlayer {
  public:
    std::unique_ptr<PlayerScreen> showPlayer(const std::string& address,
                                             std::function<void()> closed) override;
    struct State {
        std::vector<std::string> addresses;
        bool open = false;
    };
    const std::vector<std::string>& addresses() const { return state_->addresses; }
    bool isOpen() const { return state_->open; }

  private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A small picture of one colour, width x height.
PixelImage solidImage(int width, int height, uint8_t red, uint8_t green, uint8_t blue);

}  // namespace tessera::testing
