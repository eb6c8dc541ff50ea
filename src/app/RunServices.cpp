/*
 * Builds the services a running application needs, publishes them as the process-wide platform and
 * takes them back again. create makes the objects in an order in which each finds the ones it is
 * handed already built, install puts raw pointers to them in a Platform and then installs the
 * plug-in catalog, and uninstall, which the destructor also calls, clears both. One shared
 * ModalScreens links the dialogs, pickers, players and the automation socket. RunServices keeps
 * ownership throughout, so the object has to live as long as anything uses the platform.
 */
#include "app/RunServices.h"

#include "backends/gtk/AdwDialogs.h"
#include "backends/gtk/DBusNetworkLinks.h"
#include "backends/gtk/DialogAutomation.h"
#include "backends/gtk/FeedbackdVibrator.h"
#include "backends/gtk/GdkPixbufImageCodec.h"
#include "backends/gtk/GeoClueLocationProvider.h"
#include "backends/gtk/GpsdLocationProvider.h"
#include "backends/gtk/GstAudioPlayer.h"
#include "backends/gtk/GstCapture.h"
#include "backends/gtk/GstInit.h"
#include "backends/gtk/GstVideoPlayer.h"
#include "backends/gtk/GtkAppControl.h"
#include "backends/gtk/GtkContactPicker.h"
#include "backends/gtk/GtkDatePanels.h"
#include "backends/gtk/GtkFilePicker.h"
#include "backends/gtk/GtkImageScreens.h"
#include "backends/gtk/PortalMailComposer.h"
#include "backends/gtk/WebKitWebContent.h"
#include "backends/soup/SoupHttpClient.h"
#include "bridge/PluginFactory.h"
#include "platform/Platform.h"
#include "plugins/PluginCatalog.h"
#include "util/AppEnvironment.h"
#include "util/Defaults.h"

namespace tessera::app {

Result<std::unique_ptr<RunServices>> RunServices::create(GApplication* application,
                                                         bool inspector) {
    // A plain new because the constructor is private, out of make_unique's reach. The object stays
    // at one heap address when the unique_ptr moves, which the pointers to screens_ handed out
    // below depend on.
    std::unique_ptr<RunServices> services(new RunServices());
    services->dialogs_ = std::make_unique<gtk::AdwDialogs>(nullptr, &services->screens_);
    // End-to-end tests drive the dialogs and modal screens through a socket that the
    // environment names; without it nothing listens.
    auto automation = gtk::DialogAutomation::fromEnvironment(services->screens_);
    if (!automation) {
        return Error{automation.error()};
    }
    services->dialogAutomation_ = std::move(automation).value();
    services->filePicker_ = std::make_unique<gtk::GtkFilePicker>(nullptr, &services->screens_);
    services->contactPicker_ =
        std::make_unique<gtk::GtkContactPicker>(nullptr, &services->screens_);
    const AppEnvironment& environment = AppEnvironment::current();
    // gpsd when the settings name it, else the desktop's location service.
    const std::optional<std::string> gpsd = environment.settings().gpsdAddress();
    // An empty address counts as none and gets the desktop's service as well.
    if (gpsd && !gpsd->empty()) {
        services->location_ = std::make_unique<gtk::GpsdLocationProvider>(*gpsd);
    } else {
        services->location_ = std::make_unique<gtk::GeoClueLocationProvider>(
            environment.infoList().bundleIdentifier().value_or("org.tessera.Runner"));
    }
    services->datePanels_ = std::make_unique<gtk::GtkDatePanels>(&services->screens_);
    // Borrows the location provider, which is therefore built first; it is also declared earlier,
    // so it is destroyed later.
    services->networkLinks_ =
        std::make_unique<gtk::DBusNetworkLinks>(nullptr, services->location_.get());
    services->vibrator_ = std::make_unique<gtk::FeedbackdVibrator>(
        environment.infoList().bundleIdentifier().value_or("org.tessera.Runner"));
    services->mailComposer_ = std::make_unique<gtk::PortalMailComposer>();
    // Each application's web data lives in its own home.
    services->webContents_ = std::make_unique<gtk::WebKitWebContentFactory>(gtk::WebKitOptions{
        .inspector = inspector, .dataFolder = environment.libraryPath() + "/WebKit"});
    services->defaults_ = std::make_unique<Defaults>(environment.defaultsPath());
    services->http_ = std::make_unique<soup::SoupHttpClient>();
    services->images_ = std::make_unique<gtk::GdkPixbufImageCodec>();
    // The media services touch GStreamer only when a page uses them (see startMedia).
    services->capture_ = std::make_unique<gtk::GstCapture>(
        nullptr, &services->screens_,
        gtk::CameraSources{.cameraSource = environment.settings().cameraSource(),
                           .audioSource = environment.settings().audioSource()});
    services->videoPlayer_ = std::make_unique<gtk::GstVideoPlayer>(
        nullptr, &services->screens_, environment.settings().audioSink());
    services->audio_ = std::make_unique<gtk::GstAudioPlayer>(
        gtk::AudioScreenPlace{.parent = nullptr,
                              .screens = &services->screens_,
                              .audioSink = environment.settings().audioSink(),
                              .audioSource = environment.settings().audioSource()});
    // Borrows the HTTP client under the same rule: http_ is declared above imageScreens_, so it is
    // still there while imageScreens_ is destroyed.
    services->imageScreens_ =
        std::make_unique<gtk::GtkImageScreens>(nullptr, &services->screens_, services->http_.get());
    services->appControl_ = std::make_unique<gtk::GtkAppControl>(application);
    return services;
}

RunServices::~RunServices() {
    // Runs before the members are destroyed, so the platform does not keep pointers to dead
    // services.
    uninstall();
}

std::optional<std::string> RunServices::install() {
    // The check below reads the services back through platform(), so they have to be set first.
    setPlatform(Platform{.mainLoop = &mainLoop_,
                         .dialogs = dialogs_.get(),
                         .webContents = webContents_.get(),
                         .defaults = defaults_.get(),
                         .http = http_.get(),
                         .filePicker = filePicker_.get(),
                         .appControl = appControl_.get(),
                         .networkLinks = networkLinks_.get(),
                         .vibrator = vibrator_.get(),
                         .mailComposer = mailComposer_.get(),
                         .contactPicker = contactPicker_.get(),
                         .location = location_.get(),
                         .datePanels = datePanels_.get(),
                         .capture = capture_.get(),
                         .videoPlayer = videoPlayer_.get(),
                         .audio = audio_.get(),
                         .imageScreens = imageScreens_.get(),
                         .images = images_.get()});
    // Set before the check that can fail: the platform is already in place by now, and uninstall
    // must clear it even when install reports a missing service.
    installed_ = true;
    if (auto missing = PluginCatalog::instance().missingServices(platform())) {
        return missing;
    }
    installPluginFactory(&PluginCatalog::instance());
    return std::nullopt;
}

void RunServices::uninstall() {
    // Keeps a second call, or an object that was never installed, from wiping a platform that
    // something else has put in place.
    if (!installed_) {
        return;
    }
    installed_ = false;
    setPlatform(Platform{});
    installPluginFactory(nullptr);
}

void RunServices::setWindow(GtkWindow* window) {
    // The services were built with a null parent and get the real one here. datePanels_ is absent
    // because it was given only the screen list. The pointers are followed unchecked, which holds
    // because create returns an object with all of them built.
    dialogs_->setParent(window);
    filePicker_->setParent(window);
    contactPicker_->setParent(window);
    capture_->setParent(window);
    videoPlayer_->setParent(window);
    audio_->setParent(window);
    imageScreens_->setParent(window);
}

void RunServices::startMedia() {
    gtk::initMedia();
}

HttpClient& RunServices::http() {
    return *http_;
}

int RunServices::requestedStatus() const {
    // appControl_ is the last service create builds, so an object without it answers 0.
    return appControl_ ? appControl_->requestedStatus() : 0;
}

}  // namespace tessera::app
