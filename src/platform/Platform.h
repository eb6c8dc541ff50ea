#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace tessera {

class AppControl;
class AudioPlayer;
class CaptureDevice;
class ContactPicker;
class DatePanels;
class Defaults;
class Dialogs;
class FilePicker;
class HttpClient;
class ImageCodec;
class ImageScreens;
class LocationProvider;
class MailComposer;
class MainLoop;
class NetworkLinks;
class Vibrator;
class VideoPlayer;
class WebContentFactory;

// The services of the operating system that the core uses. The application installs
// the real ones at start; unit tests install doubles. Pointers are non-owning.
struct Platform {
    MainLoop* mainLoop = nullptr;
    Dialogs* dialogs = nullptr;
    WebContentFactory* webContents = nullptr;
    Defaults* defaults = nullptr;
    HttpClient* http = nullptr;
    FilePicker* filePicker = nullptr;
    AppControl* appControl = nullptr;
    NetworkLinks* networkLinks = nullptr;
    Vibrator* vibrator = nullptr;
    MailComposer* mailComposer = nullptr;
    ContactPicker* contactPicker = nullptr;
    LocationProvider* location = nullptr;
    DatePanels* datePanels = nullptr;
    CaptureDevice* capture = nullptr;
    VideoPlayer* videoPlayer = nullptr;
    AudioPlayer* audio = nullptr;
    ImageScreens* imageScreens = nullptr;
    // Optional: without a codec, photos are sent and kept as they are.
    ImageCodec* images = nullptr;
};

// One service of Platform, for the plug-ins to say what they need.
enum class Service : uint8_t {
    MainLoop,
    Dialogs,
    WebContents,
    Defaults,
    Http,
    FilePicker,
    AppControl,
    NetworkLinks,
    Vibrator,
    MailComposer,
    ContactPicker,
    Images,
    Location,
    DatePanels,
    Capture,
    VideoPlayer,
    Audio,
    ImageScreens,
};

// A set of services: {Service::MainLoop, Service::Dialogs}.
class ServiceSet {
  public:
    constexpr ServiceSet() = default;
    constexpr ServiceSet(std::initializer_list<Service> services) {
        for (Service service : services) {
            bits_ |= bit(service);
        }
    }
    constexpr bool contains(Service service) const { return (bits_ & bit(service)) != 0; }

  private:
    static constexpr uint32_t bit(Service service) { return 1u << static_cast<unsigned>(service); }
    uint32_t bits_ = 0;
};

// The name of the first service of `needed` that `services` does not hold ("dialogs"),
// or no value when it holds them all.
std::optional<std::string_view> missingService(const Platform& services, ServiceSet needed);

Platform& platform();
void setPlatform(const Platform& services);

}  // namespace tessera
