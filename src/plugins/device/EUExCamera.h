#pragma once

#include <memory>

#include "bridge/EUExBase.h"

namespace tessera {

class Camera;

// The script object uexCamera: the page takes a photo on the camera screen; it is stored
// in the widget's photo folder under the next name of a rolling counter and reported by
// path.
class EUExCamera : public EUExBase {
  public:
    explicit EUExCamera(PageChannel& page);
    ~EUExCamera() override;
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::Capture, Service::Images};

    // A second open while the screen is shown closes it with no answer first.
    void openCamera();

    // Closes the camera screen of the page that goes, with no answer.
    void clean() override;

    // The answers of the Camera worker.
    void sendPhoto(const std::string& path);
    void sendFault(int code);

    std::unique_ptr<Camera> camera;
};

}  // namespace tessera
