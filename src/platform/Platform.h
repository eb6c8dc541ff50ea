#pragma once

namespace tessera {

class AppControl;
class ContactPicker;
class Defaults;
class Dialogs;
class FilePicker;
class HttpClient;
class MailComposer;
class MainLoop;
class NetworkLinks;
class Vibrator;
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
};

Platform& platform();
void setPlatform(const Platform& services);

}  // namespace tessera
