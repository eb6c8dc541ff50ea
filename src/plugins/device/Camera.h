#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/CaptureDevice.h"

namespace tessera {

class EUExCamera;

// The photo screen of one uexCamera.open and the storing of its photo. Destroying it
// closes the screen with no answer.
class Camera {
  public:
    explicit Camera(EUExCamera& euex);  // initWithUExObj:
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Without a camera: 1030108 and no screen. A widget that cannot store photos (a
    // plug-in widget, whose folder is in the read-only bundle): 1030105 and no screen.
    void showCamera();

    // The path of the next photo name; no value when the widget has no photo folder.
    std::optional<std::string> getSavename();

    // Stores the photo as JPEG at the lowest quality under the next name, written beside
    // it and moved over any file there, and answers its path or 1030105.
    void savaImg(const PixelImage& image);

  private:
    void finished(PhotoOutcome outcome);

    std::unique_ptr<CaptureScreen> currentPickerController;
    EUExCamera& euexObj;
};

}  // namespace tessera
