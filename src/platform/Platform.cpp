#include "platform/Platform.h"

namespace tessera {

namespace {
Platform gPlatform;
}

Platform& platform() {
    return gPlatform;
}

std::optional<std::string_view> missingService(const Platform& services, ServiceSet needed) {
    const struct {
        Service service;
        bool installed;
        std::string_view name;
    } rows[] = {
        {Service::MainLoop, services.mainLoop != nullptr, "main loop"},
        {Service::Dialogs, services.dialogs != nullptr, "dialogs"},
        {Service::WebContents, services.webContents != nullptr, "web contents"},
        {Service::Defaults, services.defaults != nullptr, "defaults"},
        {Service::Http, services.http != nullptr, "HTTP client"},
        {Service::FilePicker, services.filePicker != nullptr, "file picker"},
        {Service::AppControl, services.appControl != nullptr, "application control"},
        {Service::NetworkLinks, services.networkLinks != nullptr, "network links"},
        {Service::Vibrator, services.vibrator != nullptr, "vibrator"},
        {Service::MailComposer, services.mailComposer != nullptr, "mail composer"},
        {Service::ContactPicker, services.contactPicker != nullptr, "contact picker"},
        {Service::Images, services.images != nullptr, "image codec"},
        {Service::Location, services.location != nullptr, "location provider"},
        {Service::DatePanels, services.datePanels != nullptr, "date panels"},
        {Service::Capture, services.capture != nullptr, "camera"},
        {Service::VideoPlayer, services.videoPlayer != nullptr, "video player"},
        {Service::Audio, services.audio != nullptr, "audio player"},
        {Service::ImageScreens, services.imageScreens != nullptr, "picture screens"},
    };
    for (const auto& row : rows) {
        if (needed.contains(row.service) && !row.installed) {
            return row.name;
        }
    }
    return std::nullopt;
}

void setPlatform(const Platform& services) {
    gPlatform = services;
}

}  // namespace tessera
