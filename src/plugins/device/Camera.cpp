/*
 * Takes one photo and answers the plug-in object with the stored file's path or a fault code.
 * showCamera checks the device and the folder, then opens the screen; the outcome comes back to
 * finished, which hands a taken frame to savaImg for naming and writing. The screen handle is a
 * member, so the screen lasts no longer than this object.
 */
#include "plugins/device/Camera.h"

#include "platform/ImageCodec.h"
#include "plugins/device/EUExCamera.h"
#include "plugins/device/MediaNames.h"
#include "util/Log.h"

namespace tessera {

namespace {
constexpr int kSaveFailed = 1030105;
constexpr int kNoCamera = 1030108;
}  // namespace

Camera::Camera(EUExCamera& euex) : euexObj(euex) {}

Camera::~Camera() = default;

void Camera::showCamera() {
    CaptureDevice& capture = *platform().capture;
    if (!capture.cameraExists()) {
        euexObj.sendFault(kNoCamera);
        return;
    }
    // Checked before the screen opens, so the user is not asked for a photo that has nowhere to
    // go.
    if (!mediaFolder(euexObj.page(), kPhotoKind)) {
        euexObj.sendFault(kSaveFailed);
        return;
    }
    currentPickerController =
        capture.showPhotoScreen([this](PhotoOutcome outcome) { finished(std::move(outcome)); });
}

void Camera::finished(PhotoOutcome outcome) {
    switch (outcome.kind) {
        case PhotoOutcome::Kind::Taken:
            savaImg(outcome.frame);
            break;
        case PhotoOutcome::Kind::Failed:
            // The camera was found but would not start: busy, refused or no camera.
            euexObj.sendFault(kNoCamera);
            break;
        // Cancelling sends neither a path nor a fault.
        case PhotoOutcome::Kind::Cancelled:
            break;
    }
}

std::optional<std::string> Camera::getSavename() {
    std::optional<std::string> folder = mediaFolder(euexObj.page(), kPhotoKind);
    if (!folder) {
        return std::nullopt;
    }
    return nextSaveName(*folder, kPhotoKind);
}

void Camera::savaImg(const PixelImage& image) {
    // The folder is looked up afresh after the shot, so one that has gone since ends in a fault.
    std::optional<std::string> path = getSavename();
    if (!path) {
        euexObj.sendFault(kSaveFailed);
        return;
    }
    if (Status written = platform().images->writeJpeg(image, 0.0, *path); !written) {
        consoleLog("uexCamera.open: the photo cannot be written: " + written.error());
        euexObj.sendFault(kSaveFailed);
        return;
    }
    euexObj.sendPhoto(*path);
}

}  // namespace tessera
