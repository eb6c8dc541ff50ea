#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "backends/gtk/GLibMainLoop.h"
#include "backends/gtk/ModalScreens.h"
#include "platform/HttpClient.h"
#include "util/Result.h"

namespace tessera {
class Defaults;
class LocationProvider;
namespace soup {
class SoupHttpClient;
}
namespace gtk {
class AdwDialogs;
class DBusNetworkLinks;
class DialogAutomation;
class FeedbackdVibrator;
class GdkPixbufImageCodec;
class GstCapture;
class GstAudioPlayer;
class GtkImageScreens;
class GstVideoPlayer;
class GtkAppControl;
class GtkContactPicker;
class GtkDatePanels;
class GtkFilePicker;
class PortalMailComposer;
class WebKitWebContentFactory;
}  // namespace gtk
}  // namespace tessera

namespace tessera::app {

// The real services of a running application, for its window: the platform the core
// sees (main loop, dialogs, page views, HTTP, pickers, ...), the modal screens and the
// automation socket that drives them in tests.
class RunServices {
  public:
    // Builds them all; an error names what could not start (the automation socket). The
    // window they show their dialogs and screens over is given later, by setWindow.
    static Result<std::unique_ptr<RunServices>> create(GApplication* application, bool inspector);
    ~RunServices();
    RunServices(const RunServices&) = delete;
    RunServices& operator=(const RunServices&) = delete;

    // Makes them the platform and the catalog the registries' factory. Returns what a
    // plug-in needs and no service gives, and then the factory is not installed.
    std::optional<std::string> install();
    // The application's window: the parent of every dialog and screen.
    void setWindow(GtkWindow* window);
    // Starts GStreamer (reading its plug-in registry takes a few milliseconds, seconds
    // when the registry is rebuilt). The runner calls it once the front page's load has
    // been asked for and its window shown, so the web process starts sooner; that is
    // before the main loop runs again, so before any page can ask for a camera, a player
    // or a recording.
    void startMedia();
    // Puts the empty platform back; afterwards nothing reaches the services.
    void uninstall();

    MainLoop& mainLoop() { return mainLoop_; }
    HttpClient& http();
    // The exit status a page asked for (through the application control), 0 when none.
    int requestedStatus() const;

  private:
    RunServices() = default;

    gtk::GLibMainLoop mainLoop_;
    // Declared before everything that lists a screen in it.
    gtk::ModalScreens screens_;
    std::unique_ptr<gtk::AdwDialogs> dialogs_;
    std::unique_ptr<gtk::DialogAutomation> dialogAutomation_;
    std::unique_ptr<gtk::GtkFilePicker> filePicker_;
    std::unique_ptr<gtk::GtkContactPicker> contactPicker_;
    std::unique_ptr<LocationProvider> location_;
    std::unique_ptr<gtk::GtkDatePanels> datePanels_;
    std::unique_ptr<gtk::DBusNetworkLinks> networkLinks_;
    std::unique_ptr<gtk::FeedbackdVibrator> vibrator_;
    std::unique_ptr<gtk::PortalMailComposer> mailComposer_;
    std::unique_ptr<gtk::WebKitWebContentFactory> webContents_;
    std::unique_ptr<Defaults> defaults_;
    std::unique_ptr<soup::SoupHttpClient> http_;
    std::unique_ptr<gtk::GdkPixbufImageCodec> images_;
    std::unique_ptr<gtk::GstCapture> capture_;
    std::unique_ptr<gtk::GstVideoPlayer> videoPlayer_;
    std::unique_ptr<gtk::GstAudioPlayer> audio_;
    std::unique_ptr<gtk::GtkImageScreens> imageScreens_;
    std::unique_ptr<gtk::GtkAppControl> appControl_;
    bool installed_ = false;
};

}  // namespace tessera::app
