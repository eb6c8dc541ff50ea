#include "app/RunCommand.h"

#include <adwaita.h>
#include <gtk/gtk.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/RunOptions.h"
#include "app/RunServices.h"
#include "app/Screenshot.h"
#include "app/SourceRun.h"
#include "app/SourceWatch.h"
#include "app/UnifiedPushClient.h"
#include "app/UsableAreaWatch.h"
#include "app/shell/FrontPageWatcher.h"
#include "app/shell/LaunchDeliveries.h"
#include "app/shell/TesseraPseudoDelegate.h"
#include "backends/gtk/GtkViewPeer.h"
#include "bridge/BridgeTrace.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserView.h"
#include "platform/PageConsole.h"
#include "platform/Platform.h"
#include "util/AppEnvironment.h"
#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"
#include "util/LaunchTrace.h"
#include "util/Log.h"
#include "widget/BundleCheck.h"
#include "widget/PlatformServerClient.h"

namespace tessera::app {

namespace {

// Where the settings in use come from, for messages (never their values).
std::string settingsOrigin(const std::string& bundle, const std::string& overrideFile) {
    const std::string bundled = bundle + "/Settings.json";
    const bool hasBundled = g_file_test(bundled.c_str(), G_FILE_TEST_EXISTS);
    if (overrideFile.empty()) {
        return hasBundled ? bundled : "none: the bundle has no Settings.json and no --settings";
    }
    return hasBundled ? bundled + " with " + overrideFile + " over it" : overrideFile;
}

std::string absolutePath(const std::string& path) {
    GUniqueString canonical(g_canonicalize_filename(path.c_str(), nullptr));
    return canonical.get();
}

// The running application: the window, the platform services and the delegate that
// launches the system and carries its lifecycle.
class Runner : private FrontPageWatcherClient {
  public:
    Runner(RunOptions options, std::string pushPayload)
        : options_(std::move(options)), pushPayload_(std::move(pushPayload)) {}
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;
    ~Runner() {
        if (lockFd_ >= 0) {
            close(lockFd_);
        }
    }

    // One application runs per bundle and home. A second run of the same pair hands what it
    // was given to the first and ends with 0; without a session bus the home's lock file
    // refuses it, so two processes never share one database.
    int run(const std::string& applicationId) {
        applicationId_ = applicationId;
        // A GTK application, not a libadwaita one: libadwaita starts in activate, once the
        // front page's load has been asked for (see there).
        app_ = adoptGRef(gtk_application_new(applicationId.c_str(), G_APPLICATION_DEFAULT_FLAGS));
        // The application shows its own identity to the desktop: its identifier names the
        // window class and the icon (an installed package puts the icon in the hicolor theme
        // under that name).
        const std::string identity =
            AppEnvironment::current().infoList().bundleIdentifier().value_or("org.tessera.Runner");
        if (g_application_id_is_valid(identity.c_str())) {
            g_set_prgname(identity.c_str());
            gtk_window_set_default_icon_name(identity.c_str());
        }
        activated_ = SignalConnection::connect(app_.get(), "activate",
                                               G_CALLBACK(&Runner::onActivate), this);
        shutDown_ = SignalConnection::connect(app_.get(), "shutdown",
                                              G_CALLBACK(&Runner::onShutdown), this);
        addDeliveryAction("launch-url", LaunchDeliveries::Kind::LaunchUrl);
        addDeliveryAction("push", LaunchDeliveries::Kind::PushPayload);
        addDeliveryAction("device-token", LaunchDeliveries::Kind::DeviceToken);
        GErrorOut error;
        if (!g_application_register(G_APPLICATION(app_.get()), nullptr, error.out())) {
            std::fprintf(stderr, "tessera run: cannot register the application: %s\n",
                         error.message());
            return 1;
        }
        launchMark("application registered on the session bus");
        if (g_application_get_is_remote(G_APPLICATION(app_.get()))) {
            handToRunningInstance();
            return 0;
        }
        if (!lockHome()) {
            std::fprintf(
                stderr, "tessera run: another tessera run of this application uses the home '%s'\n",
                AppEnvironment::current().homePath().c_str());
            return 1;
        }
        receive(LaunchDeliveries::Kind::DeviceToken, options_.deviceToken);
        receive(LaunchDeliveries::Kind::PushPayload, pushPayload_);
        receive(LaunchDeliveries::Kind::LaunchUrl, options_.launchUrl);
        char* argv0[] = {const_cast<char*>("tessera"), nullptr};
        int status = g_application_run(G_APPLICATION(app_.get()), 1, argv0);
        if (exitStatus_ != 0) {
            return exitStatus_;
        }
        return requestedStatus_ != 0 ? requestedStatus_ : status;
    }

  private:
    void addDeliveryAction(const char* name, LaunchDeliveries::Kind kind) {
        GSimpleAction* action = g_simple_action_new(name, G_VARIANT_TYPE_STRING);
        deliveryKinds_.emplace_back(name, kind);
        g_signal_connect(action, "activate", G_CALLBACK(&Runner::onDeliveryAction), this);
        g_action_map_add_action(G_ACTION_MAP(app_.get()), G_ACTION(action));
        g_object_unref(action);
    }

    static void onDeliveryAction(GSimpleAction* action, GVariant* parameter, gpointer data) {
        auto* self = static_cast<Runner*>(data);
        const std::string name = g_action_get_name(G_ACTION(action));
        for (const auto& [actionName, kind] : self->deliveryKinds_) {
            if (actionName == name) {
                self->receive(kind, g_variant_get_string(parameter, nullptr));
            }
        }
    }

    // Until the system has launched, what arrives waits here; then the deliveries hold it
    // until the front page has loaded.
    void receive(LaunchDeliveries::Kind kind, const std::string& text) {
        if (text.empty()) {
            return;
        }
        if (deliveries_) {
            deliveries_->deliver(kind, text);
        } else {
            early_.push_back({kind, text});
        }
    }

    void handToRunningInstance() {
        GApplication* app = G_APPLICATION(app_.get());
        bool handed = false;
        auto send = [&](const char* action, const std::string& text) {
            if (!text.empty()) {
                g_action_group_activate_action(G_ACTION_GROUP(app), action,
                                               g_variant_new_string(text.c_str()));
                handed = true;
            }
        };
        send("device-token", options_.deviceToken);
        send("push", pushPayload_);
        send("launch-url", options_.launchUrl);
        if (!handed) {
            g_application_activate(app);
        }
        if (GDBusConnection* bus = g_application_get_dbus_connection(app)) {
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        }
        std::printf("tessera run: handed over to the running application\n");
        // This GLib cannot unregister an application without running it, and finalizing a
        // registered one warns; the process ends now, so the object is left to it.
        (void)app_.release();
    }

    bool lockHome() {
        const std::string lock = AppEnvironment::current().libraryPath() + "/tessera-run.lock";
        lockFd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        return lockFd_ >= 0 && flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
    }

    void frontPageLoaded() override {
        if (deliveries_) {
            deliveries_->frontPageLoaded();
        }
    }

    static void onActivate(GApplication*, gpointer data) { static_cast<Runner*>(data)->activate(); }
    static void onShutdown(GApplication*, gpointer data) { static_cast<Runner*>(data)->shutdown(); }

    void activate() {
        if (delegate_) {
            gtk_window_present(window_);
            return;
        }
        launchMark("activate");
        gtk::installViewPeers();
        // The services know their window (the parent of dialogs and screens) once it is
        // made below; nothing shows one before the main loop runs again.
        auto services = RunServices::create(G_APPLICATION(app_.get()), options_.inspect);
        if (!services) {
            fail(services.error());
            return;
        }
        services_ = std::move(services).value();
        launchMark("services built");
        if (auto missing = services_->install()) {
            fail(*missing);
            return;
        }

        launchMark("services installed");
        delegate_ = std::make_unique<TesseraPseudoDelegate>(
            [http = &services_->http()] { return std::make_unique<PlatformServerClient>(*http); });
        frontPage_ = std::make_unique<FrontPageWatcher>(
            *delegate_, services_->mainLoop(), static_cast<FrontPageWatcherClient&>(*this),
            FrontPageWatchOptions{.screenshot = options_.screenshot,
                                  .screenshotDelayMs = options_.screenshotDelayMs,
                                  .exitAfterLoad = options_.exitAfterLoad,
                                  .loadTimeoutSeconds = options_.loadTimeoutSeconds});
        deliveries_ = std::make_unique<LaunchDeliveries>(*delegate_);
        for (auto& [kind, text] : early_) {
            deliveries_->deliver(kind, std::move(text));
        }
        early_.clear();
        delegate_->applicationDidFinishLaunchingWithOptions({});
        launchMark("widget launched, first load asked for");
        // The web process starts with the first load, and the page waits for it; what
        // follows until the window is shown runs while that process starts. Parsing
        // libadwaita's style sheet is the largest piece of start-up that is this
        // application's own.
        adw_init();
        launchMark("libadwaita started");
        window_ = GTK_WINDOW(adw_application_window_new(GTK_APPLICATION(app_.get())));
        std::string title = AppEnvironment::current().infoList().bundleName().value_or("Tessera");
        gtk_window_set_title(window_, title.c_str());
        // The window takes the natural size of its content, the device's screen; a
        // default size would count the window's own border in.
        gtk_window_set_resizable(window_, FALSE);
        services_->setWindow(window_);
        launchMark("window made");
        adw_application_window_set_content(ADW_APPLICATION_WINDOW(window_),
                                           gtk::mountRoot(*delegate_->window()));
        frontPage_->watchFrontPage();
        registerForRemoteNotifications();

        activeChanged_ = SignalConnection::connect(window_, "notify::is-active",
                                                   G_CALLBACK(&Runner::onActiveChanged), this);
        GtkEventController* keys = gtk_event_controller_key_new();
        keyPressed_ =
            SignalConnection::connect(keys, "key-pressed", G_CALLBACK(&Runner::onKeyPressed), this);
        // The rotation keys are the window's before the focused page view takes them.
        gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
        gtk_widget_add_controller(GTK_WIDGET(window_), keys);
        gtk_window_present(window_);
        launchMark("window presented");
        services_->startMedia();
        launchMark("media started");
        usableArea_ = std::make_unique<UsableAreaWatch>(window_, services_->mainLoop(), [this] {
            return delegate_ ? delegate_->meBrwCtrler.get() : nullptr;
        });
        if (options_.watch) {
            sourceWatch_ = std::make_unique<SourceWatch>(
                options_.source, options_.sourceSettings,
                [this](const std::string& changed) { reloadFrontPage(changed); });
        }
    }

    // The front page loads again from the repacked bundle; its window and the others stay.
    void reloadFrontPage(const std::string& changed) {
        EBrowserView* front = delegate_ && delegate_->meBrwCtrler
                                  ? delegate_->meBrwCtrler->frontBrowserView()
                                  : nullptr;
        if (!front) {
            return;
        }
        front->reloadFromOrigin();
        printLine("reloaded " + front->muexObjName + " after " + changed + " changed");
    }

    // Remote notifications come from the UnifiedPush distributor of the session bus: its
    // endpoint is the device token, its messages the payloads.
    void registerForRemoteNotifications() {
        GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_.get()));
        Defaults* defaults = platform().defaults;
        if (!bus || !defaults) {
            delegate_->applicationDidFailToRegisterForRemoteNotificationsWithError(
                "no session bus for UnifiedPush");
            return;
        }
        push_ = std::make_unique<UnifiedPushClient>(
            bus, applicationId_, *defaults,
            UnifiedPushClient::Handlers{
                .registered =
                    [this](const std::string& endpoint) {
                        receive(LaunchDeliveries::Kind::DeviceToken, endpoint);
                    },
                .failed =
                    [this](const std::string& error) {
                        delegate_->applicationDidFailToRegisterForRemoteNotificationsWithError(
                            error);
                    },
                .message =
                    [this](const std::string& payload) {
                        receive(LaunchDeliveries::Kind::PushPayload, payload);
                    }});
        push_->start();
    }

    void fail(const std::string& reason) {
        std::fprintf(stderr, "tessera run: %s\n", reason.c_str());
        exitStatus_ = 1;
        g_application_quit(G_APPLICATION(app_.get()));
    }

    void shutdown() {
        sourceWatch_.reset();
        usableArea_.reset();
        if (!delegate_) {
            return;
        }
        if (exitStatus_ == 0) {
            exitStatus_ = frontPage_->exitStatus();
        }
        frontPage_.reset();
        push_.reset();
        deliveries_.reset();
        delegate_->applicationWillTerminate();
        delegate_.reset();
        requestedStatus_ = services_->requestedStatus();
        services_->uninstall();
    }

    void printLine(const std::string& line) override {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

    void printError(const std::string& line) override {
        std::fprintf(stderr, "%s\n", line.c_str());
    }

    bool saveScreenshot(const std::string& file, std::string& error) override {
        // The device's screen, without the window's border.
        GtkWidget* screen = adw_application_window_get_content(ADW_APPLICATION_WINDOW(window_));
        return saveWindowScreenshot(screen, file, &error);
    }

    void quit() override { g_application_quit(G_APPLICATION(app_.get())); }

    static void onActiveChanged(GtkWindow* window, GParamSpec*, gpointer data) {
        auto* self = static_cast<Runner*>(data);
        if (!self->delegate_) {
            return;
        }
        if (gtk_window_is_active(window)) {
            if (self->resignedActive_) {
                self->resignedActive_ = false;
                self->delegate_->applicationDidBecomeActive();
            }
        } else if (!showsOwnWindow(window)) {
            self->resignedActive_ = true;
            self->delegate_->applicationWillResignActive();
        }
    }

    // A dialog or file picker of the application takes the focus from its window, but the
    // application stays in use: its pages are not told they go to the background.
    static bool showsOwnWindow(GtkWindow* window) {
        GListModel* toplevels = gtk_window_get_toplevels();
        for (guint i = 0, n = g_list_model_get_n_items(toplevels); i < n; ++i) {
            auto* other = GTK_WINDOW(g_list_model_get_item(toplevels, i));
            const bool own = other != window && gtk_window_get_transient_for(other) == window &&
                             gtk_widget_get_visible(GTK_WIDGET(other));
            g_object_unref(other);
            if (own) {
                return true;
            }
        }
        return false;
    }

    // Ctrl+Right turns the device a quarter to the right, Ctrl+Left a quarter to the left,
    // for the pages' orientation rules: one key, one turn, one orientation change.
    static gboolean onKeyPressed(GtkEventControllerKey*, guint key, guint, GdkModifierType state,
                                 gpointer data) {
        auto* self = static_cast<Runner*>(data);
        if (!(state & GDK_CONTROL_MASK) || (key != GDK_KEY_Right && key != GDK_KEY_Left)) {
            return FALSE;
        }
        self->delegate_->rotateDevice(key == GDK_KEY_Right ? QuarterTurn::Right
                                                           : QuarterTurn::Left);
        gtk_widget_queue_resize(GTK_WIDGET(self->window_));
        return TRUE;
    }

    RunOptions options_;
    std::string pushPayload_;
    GRefPtr<GtkApplication> app_;
    std::vector<std::pair<std::string, LaunchDeliveries::Kind>> deliveryKinds_;
    std::vector<std::pair<LaunchDeliveries::Kind, std::string>> early_;
    std::unique_ptr<LaunchDeliveries> deliveries_;
    std::unique_ptr<UnifiedPushClient> push_;
    std::string applicationId_;
    int lockFd_ = -1;
    GtkWindow* window_ = nullptr;
    // Declared after what they connect to, so they disconnect first.
    SignalConnection activated_;
    SignalConnection shutDown_;
    SignalConnection activeChanged_;
    SignalConnection keyPressed_;
    std::unique_ptr<RunServices> services_;
    std::unique_ptr<TesseraPseudoDelegate> delegate_;
    std::unique_ptr<FrontPageWatcher> frontPage_;
    std::unique_ptr<UsableAreaWatch> usableArea_;
    std::unique_ptr<SourceWatch> sourceWatch_;
    int exitStatus_ = 0;
    int requestedStatus_ = 0;
    // Whether the pages were told the application went to the background; the first
    // activation counts as coming back (the front page hears onResume at launch).
    bool resignedActive_ = true;
};

}  // namespace

int runRunCommand(int argc, char** argv) {
    launchMark("run command");
    RunOptions options;
    bool help = false;
    if (auto error = parseRunOptions(argc, argv, options, help)) {
        std::fprintf(stderr, "tessera run: %s (see tessera run --help)\n", error->c_str());
        return 2;
    }
    if (help) {
        std::fputs(kRunUsage, stdout);
        return 0;
    }
    // A bundle that cannot work is refused before any window opens, with one line that
    // names the cause.
    auto refuse = [](const std::string& reason) {
        std::fprintf(stderr, "tessera run: %s\n", reason.c_str());
        return 1;
    };
    // A push payload is read and checked here, in the process that was given it.
    std::string pushPayload;
    if (!options.pushFile.empty()) {
        Result<std::string> payload = readPushPayload(options.pushFile);
        if (!payload) {
            return refuse(payload.error());
        }
        pushPayload = std::move(payload).value();
    }
    std::string bundle = absolutePath(options.bundle);
    // The system's own log lines only with --verbose; the pages' console unless --quiet.
    setDeveloperLogShown(options.verbose);
    if (isSourceFolder(bundle)) {
        const std::string settings =
            options.settings.empty() ? bundle + "/settings.json" : absolutePath(options.settings);
        if (!g_file_test(settings.c_str(), G_FILE_TEST_EXISTS)) {
            return refuse(bundle +
                          " is a source folder without settings.json: give --settings "
                          "FILE, or write one with tessera keygen " +
                          bundle + "/settings.json");
        }
        auto packed = packSourceForRun(bundle, settings);
        if (!packed) {
            std::fprintf(stderr, "tessera run: %s cannot be packed:\n", bundle.c_str());
            return refuse(packed.error());
        }
        options.source = bundle;
        options.sourceSettings = settings;
        options.settings.clear();
        bundle = *packed;
    } else if (options.watch) {
        return refuse("--watch needs a source folder (Info.json, widget/), not a packed bundle");
    }
    if (!options.quiet) {
        setPageConsoleSink([bundle](std::string_view view, const ConsoleMessage& message) {
            std::fprintf(stderr, "%s\n", pageConsoleLine(view, message, bundle).c_str());
        });
    }
    if (auto problem = packedBundleProblem(bundle)) {
        return refuse(*problem);
    }
    AppEnvironment& environment = AppEnvironment::current();
    auto optional = [](const std::string& text) {
        return text.empty() ? std::nullopt : std::optional<std::string>(text);
    };
    if (Status loaded =
            environment.loadBundle(bundle, optional(options.home), optional(options.settings));
        !loaded) {
        return refuse(loaded.error());
    }
    launchMark("bundle, config and settings read");
    if (auto problem = bridgeScriptProblem(bundle, environment.settings(),
                                           settingsOrigin(bundle, options.settings))) {
        return refuse(*problem);
    }
    if (auto problem = mainWidgetStartProblem(bundle)) {
        return refuse(*problem);
    }
    launchMark("bridge script and start page checked");
    environment.setDevice(options.device);
    if (!environment.createHomeFolders()) {
        std::fprintf(stderr, "tessera run: cannot create the home folder '%s'\n",
                     environment.homePath().c_str());
        return 1;
    }
    static ConsoleBridgeTrace consoleTrace;
    if (options.traceBridge) {
        std::fputs(
            "tessera run: --trace-bridge prints the values pages pass and receive; "
            "they may hold secrets such as passwords\n",
            stderr);
        setBridgeTrace(&consoleTrace);
    }
    launchMark("home folders ready");
    const std::string applicationId = applicationIdFor(environment);
    Runner runner(std::move(options), std::move(pushPayload));
    return runner.run(applicationId);
}

}  // namespace tessera::app
