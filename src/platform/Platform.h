#pragma once

namespace tessera {

class AppControl;
class Defaults;
class Dialogs;
class FilePicker;
class HttpClient;
class MainLoop;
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
};

Platform& platform();
void setPlatform(const Platform& services);

}  // namespace tessera
