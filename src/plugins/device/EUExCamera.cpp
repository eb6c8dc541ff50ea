#include "plugins/device/EUExCamera.h"

#include "plugins/device/Camera.h"

namespace tessera {

namespace {
constexpr std::string_view kCbOpen = "uexCamera.cbOpen";
}

const MethodTable EUExCamera::kMethods = MethodTable::of<EUExCamera>({
    {"open", 0, &EUExCamera::openCamera},
});

EUExCamera::EUExCamera(PageChannel& page) : EUExBase(page, kMethods) {}

EUExCamera::~EUExCamera() = default;

void EUExCamera::openCamera() {
    camera.reset();
    camera = std::make_unique<Camera>(*this);
    camera->showCamera();
}

void EUExCamera::clean() {
    camera.reset();
}

void EUExCamera::sendPhoto(const std::string& path) {
    jsSuccessWithName(kCbOpen, kNoOpId, DataType::Text, path);
}

void EUExCamera::sendFault(int code) {
    jsFailedWithOpId(kNoOpId, Fault(code));
}

}  // namespace tessera
