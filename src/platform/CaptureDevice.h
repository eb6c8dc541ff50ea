#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessera {

// A picture in memory: rows of 8-bit red, green and blue, `stride` bytes apart.
struct PixelImage {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> rgb;
};

// A shown capture screen (photo, clip, scanner). Destroying it closes the screen with no
// answer: a clip being recorded is stopped and its file removed, a scanner's worker is
// joined, and no callback runs afterwards.
class CaptureScreen {
  public:
    virtual ~CaptureScreen() = default;
};

// How the photo screen ended: the last full frame at the source's size when the user took
// it, nothing when they cancelled, or a failure (the camera is busy, refused or no camera).
struct PhotoOutcome {
    enum class Kind { Taken, Cancelled, Failed };
    Kind kind = Kind::Cancelled;
    PixelImage frame;
};
using PhotoCallback = std::function<void(PhotoOutcome)>;

// How the clip screen ended: the clip is complete in the file given (the user pressed
// 停止), or it was cancelled or failed, and the file is gone.
enum class ClipOutcome { Kept, Cancelled, Failed };
using ClipCallback = std::function<void(ClipOutcome)>;

// The first symbol the scanner decoded: zbar's name of its symbology and its bytes as
// they came (not necessarily UTF-8).
struct ScannedCode {
    std::string type;
    std::string data;
};
using ScanCallback = std::function<void(ScannedCode)>;

// The camera: whether there is one, and its modal screens. Every callback runs on the
// main thread, at most once, after the screen has closed, and never after its handle is
// gone.
class CaptureDevice {
  public:
    virtual ~CaptureDevice() = default;

    // Whether a source can be prepared; the camera is never turned on to ask.
    virtual bool cameraExists() = 0;

    // The photo screen "拍照": a preview with 拍照 and 取消 (Escape is 取消).
    virtual std::unique_ptr<CaptureScreen> showPhotoScreen(PhotoCallback done) = 0;

    // The clip screen "录像": 录制, 停止 (keeps the clip) and 取消. The clip is recorded
    // into the file at `target` (a QuickTime movie), which the caller names.
    virtual std::unique_ptr<CaptureScreen> showClipScreen(const std::string& target,
                                                          ClipCallback done) = 0;

    // The scanner screen "扫描" with 取消 (which answers nothing). Reports the first symbol
    // decoded, then closes. Without a camera it says so in one line and waits for 取消.
    virtual std::unique_ptr<CaptureScreen> showScanner(ScanCallback done) = 0;
};

// A shown player. Destroying it stops playback and closes the screen.
class PlayerScreen {
  public:
    virtual ~PlayerScreen() = default;
};

// A modal player the size of the device, titled with the address it plays, with a close
// button 完成; it closes itself at the end of the stream and on an error. `closed` runs
// once when it has closed by itself or by the user.
class VideoPlayer {
  public:
    virtual ~VideoPlayer() = default;
    virtual std::unique_ptr<PlayerScreen> showPlayer(const std::string& address,
                                                     std::function<void()> closed) = 0;
};

}  // namespace tessera
