#include "app/RunCommand.h"

#include <adwaita.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/Screenshot.h"
#include "app/shell/TesseraPseudoDelegate.h"
#include "backends/gtk/AdwDialogs.h"
#include "backends/gtk/DBusNetworkLinks.h"
#include "backends/gtk/DialogAutomation.h"
#include "backends/gtk/FeedbackdVibrator.h"
#include "backends/gtk/GLibMainLoop.h"
#include "backends/gtk/GdkPixbufImageCodec.h"
#include "backends/gtk/GstCapture.h"
#include "backends/gtk/GstInit.h"
#include "backends/gtk/GstVideoPlayer.h"
#include "backends/gtk/GtkAppControl.h"
#include "backends/gtk/GtkContactPicker.h"
#include "backends/gtk/GtkFilePicker.h"
#include "backends/gtk/GtkViewPeer.h"
#include "backends/gtk/ModalScreens.h"
#include "backends/gtk/PortalMailComposer.h"
#include "backends/gtk/WebKitWebContent.h"
#include "backends/soup/SoupHttpClient.h"
#include "bridge/BridgeTrace.h"
#include "bridge/PluginFactory.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserView.h"
#include "browser/KeyboardNotifications.h"
#include "browser/UsableAreaKeyboard.h"
#include "platform/Platform.h"
#include "plugins/PluginCatalog.h"
#include "util/AppEnvironment.h"
#include "util/Defaults.h"
#include "util/GLibPtr.h"
#include "widget/BundleCheck.h"
#include "widget/PlatformServerClient.h"
#include "widget/WWidgetMgr.h"

namespace tessera::app {

namespace {

struct RunOptions {
    std::string bundle;
    std::string home;
    DeviceProfile device;
    std::string settings;
    std::string screenshot;
    int screenshotDelayMs = 500;
    bool exitAfterLoad = false;
    // How long --exit-after-load waits for the start page before it gives up.
    int loadTimeoutSeconds = 60;
    bool inspect = false;
    bool traceBridge = false;
};

constexpr const char* kUsage =
    "Usage: tessera run BUNDLE [options]\n"
    "\n"
    "Runs an application bundle (a Name.app folder) in a window.\n"
    "\n"
    "Options:\n"
    "  --home DIR            the application's home (Documents/, tmp/, Library/);\n"
    "                        default $XDG_DATA_HOME/tessera/<bundle identifier>\n"
    "  --device PROFILE      phone (320x480, the default), tablet (768x1024) or WxH\n"
    "  --settings FILE       settings that override the bundle's Settings.json\n"
    "  --screenshot FILE     write a PNG of the window once the front page has loaded\n"
    "  --screenshot-delay MS how long after the load the picture is taken (500)\n"
    "  --exit-after-load     quit once the front page has loaded (after the screenshot);\n"
    "                        exit with status 1 and the reason when it fails to load\n"
    "  --load-timeout SECS   how long --exit-after-load waits for the front page (60)\n"
    "  --inspect             enable WebKit's inspector\n"
    "  --trace-bridge        print every command dispatched and every statement evaluated\n"
    "  -h, --help            show this help\n"
    "\n"
    "A folder that is not a packed bundle, a bundle whose bridge script does not decrypt\n"
    "with the settings in use, and a main widget without a start page are refused with\n"
    "exit status 1.\n";

std::optional<DeviceProfile> parseDevice(const std::string& text) {
    if (text == "phone") {
        return DeviceProfile{320, 480};
    }
    if (text == "tablet") {
        return DeviceProfile{768, 1024};
    }
    int width = 0;
    int height = 0;
    char trailing = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &trailing) == 2 && width > 0 &&
        height > 0 && width <= 8192 && height <= 8192) {
        return DeviceProfile{width, height};
    }
    return std::nullopt;
}

// Returns an error message, or nothing when the options are good.
std::optional<std::string> parseOptions(int argc, char** argv, RunOptions& options, bool& help) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            (void)name;
            return std::string(argv[++i]);
        };
        if (arg == "-h" || arg == "--help") {
            help = true;
            return std::nullopt;
        } else if (arg == "--screenshot-delay") {
            auto v = value("--screenshot-delay");
            if (!v) {
                return "--screenshot-delay needs a value";
            }
            char* end = nullptr;
            long delay = std::strtol(v->c_str(), &end, 10);
            if (v->empty() || *end != '\0' || delay < 0 || delay > 600000) {
                return "--screenshot-delay takes milliseconds from 0 to 600000, got '" + *v + "'";
            }
            options.screenshotDelayMs = static_cast<int>(delay);
        } else if (arg == "--load-timeout") {
            auto v = value("--load-timeout");
            if (!v) {
                return "--load-timeout needs a value";
            }
            char* end = nullptr;
            long seconds = std::strtol(v->c_str(), &end, 10);
            if (v->empty() || *end != '\0' || seconds < 1 || seconds > 3600) {
                return "--load-timeout takes seconds from 1 to 3600, got '" + *v + "'";
            }
            options.loadTimeoutSeconds = static_cast<int>(seconds);
        } else if (arg == "--home" || arg == "--settings" || arg == "--screenshot" ||
                   arg == "--device") {
            auto v = value(arg.c_str());
            if (!v) {
                return arg + " needs a value";
            }
            if (arg == "--home") {
                options.home = *v;
            } else if (arg == "--settings") {
                options.settings = *v;
            } else if (arg == "--screenshot") {
                options.screenshot = *v;
            } else {
                auto device = parseDevice(*v);
                if (!device) {
                    return "--device takes phone, tablet or WxH (for example 360x640), not '" + *v +
                           "'";
                }
                options.device = *device;
            }
        } else if (arg == "--exit-after-load") {
            options.exitAfterLoad = true;
        } else if (arg == "--inspect") {
            options.inspect = true;
        } else if (arg == "--trace-bridge") {
            options.traceBridge = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return "unknown option " + arg;
        } else if (options.bundle.empty()) {
            options.bundle = arg;
        } else {
            return "only one bundle can be run, got '" + options.bundle + "' and '" + arg + "'";
        }
    }
    if (options.bundle.empty()) {
        return "no bundle given";
    }
    return std::nullopt;
}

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
class Runner : private BrowserViewObserver {
  public:
    explicit Runner(RunOptions options) : options_(std::move(options)) {}
    ~Runner() { stopWatchingUsableArea(); }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    int run() {
        app_ = adoptGRef(adw_application_new("org.tessera.Runner", G_APPLICATION_NON_UNIQUE));
        g_signal_connect(app_.get(), "activate", G_CALLBACK(&Runner::onActivate), this);
        g_signal_connect(app_.get(), "shutdown", G_CALLBACK(&Runner::onShutdown), this);
        char* argv0[] = {const_cast<char*>("tessera"), nullptr};
        int status = g_application_run(G_APPLICATION(app_.get()), 1, argv0);
        if (exitStatus_ != 0) {
            return exitStatus_;
        }
        return requestedStatus_ != 0 ? requestedStatus_ : status;
    }

  private:
    static void onActivate(GApplication*, gpointer data) { static_cast<Runner*>(data)->activate(); }
    static void onShutdown(GApplication*, gpointer data) { static_cast<Runner*>(data)->shutdown(); }

    void activate() {
        if (delegate_) {
            gtk_window_present(window_);
            return;
        }
        gtk::installViewPeers();
        window_ = GTK_WINDOW(adw_application_window_new(GTK_APPLICATION(app_.get())));
        std::string title = AppEnvironment::current().infoList().bundleName().value_or("Tessera");
        gtk_window_set_title(window_, title.c_str());
        // The window takes the natural size of its content, the device's screen; a
        // default size would count the window's own border in.
        gtk_window_set_resizable(window_, FALSE);

        dialogs_ = std::make_unique<gtk::AdwDialogs>(window_, &screens_);
        if (!startDialogAutomation()) {
            return;
        }
        filePicker_ = std::make_unique<gtk::GtkFilePicker>(window_, &screens_);
        contactPicker_ = std::make_unique<gtk::GtkContactPicker>(window_, &screens_);
        const AppEnvironment& environment = AppEnvironment::current();
        networkLinks_ =
            std::make_unique<gtk::DBusNetworkLinks>(nullptr, environment.settings().gpsdAddress());
        vibrator_ = std::make_unique<gtk::FeedbackdVibrator>(
            environment.infoList().bundleIdentifier().value_or("org.tessera.Runner"));
        mailComposer_ = std::make_unique<gtk::PortalMailComposer>();
        webContents_ = std::make_unique<gtk::WebKitWebContentFactory>(
            gtk::WebKitOptions{.inspector = options_.inspect});
        defaults_ = std::make_unique<Defaults>(AppEnvironment::current().defaultsPath());
        http_ = std::make_unique<soup::SoupHttpClient>();
        images_ = std::make_unique<gtk::GdkPixbufImageCodec>();
        gtk::initMedia();
        capture_ = std::make_unique<gtk::GstCapture>(
            window_, &screens_,
            gtk::CameraSources{.cameraSource = environment.settings().cameraSource(),
                               .audioSource = environment.settings().audioSource()});
        videoPlayer_ = std::make_unique<gtk::GstVideoPlayer>(window_, &screens_,
                                                             environment.settings().audioSink());
        appControl_ = std::make_unique<gtk::GtkAppControl>(G_APPLICATION(app_.get()));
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
                             .capture = capture_.get(),
                             .videoPlayer = videoPlayer_.get(),
                             .images = images_.get()});
        if (auto missing = PluginCatalog::instance().missingServices(platform())) {
            std::fprintf(stderr, "tessera run: %s\n", missing->c_str());
            exitStatus_ = 1;
            g_application_quit(G_APPLICATION(app_.get()));
            return;
        }
        installPluginFactory(&PluginCatalog::instance());

        delegate_ = std::make_unique<TesseraPseudoDelegate>(
            [http = http_.get()] { return std::make_unique<PlatformServerClient>(*http); });
        delegate_->setStartFinishedHandler([this] { startFinished(); });
        delegate_->applicationDidFinishLaunchingWithOptions({});
        adw_application_window_set_content(ADW_APPLICATION_WINDOW(window_),
                                           gtk::mountRoot(*delegate_->window()));
        watchFrontPageLoad();

        g_signal_connect(window_, "notify::is-active", G_CALLBACK(&Runner::onActiveChanged), this);
        GtkEventController* keys = gtk_event_controller_key_new();
        g_signal_connect(keys, "key-pressed", G_CALLBACK(&Runner::onKeyPressed), this);
        gtk_widget_add_controller(GTK_WIDGET(window_), keys);
        gtk_window_present(window_);
        watchUsableArea();
    }

    // The on-screen keyboard of a phone shell shows as a shrinking usable area of the
    // window: the shell hands the window its bounds with every configuration (GDK's
    // compute-size). Desktops without such a keyboard never shrink them, and nothing is
    // posted there.
    void watchUsableArea() {
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
        if (!surface || !GDK_IS_TOPLEVEL(surface)) {
            return;
        }
        toplevel_ = retainGRef(surface);
        computeSizeHandler_ = g_signal_connect_after(surface, "compute-size",
                                                     G_CALLBACK(&Runner::onComputeSize), this);
    }

    void stopWatchingUsableArea() {
        if (toplevel_ && computeSizeHandler_) {
            g_signal_handler_disconnect(toplevel_.get(), computeSizeHandler_);
        }
        computeSizeHandler_ = 0;
        toplevel_ = {};
        usableAreaTimer_.stop();
    }

    static void onComputeSize(GdkToplevel*, GdkToplevelSize* size, gpointer data) {
        auto* self = static_cast<Runner*>(data);
        int width = 0;
        int height = 0;
        gdk_toplevel_size_get_bounds(size, &width, &height);
        self->usableArea_ = Size{static_cast<double>(width), static_cast<double>(height)};
        // Told on the next turn of the loop, not inside the size computation: the views
        // that listen ask their pages and wait for the answer.
        if (!self->usableAreaTimer_.isActive()) {
            self->usableAreaTimer_ =
                self->mainLoop_.startTimer(std::chrono::milliseconds(0), TimerRepeat::Once, [self] {
                    self->usableAreaTimer_ = Timer();
                    self->usableAreaChanged();
                });
        }
    }

    void usableAreaChanged() {
        EBrowserController* controller = delegate_ ? delegate_->meBrwCtrler.get() : nullptr;
        if (!controller) {
            return;
        }
        const int orientation = controller->interfaceOrientation();
        keyboard_.usableAreaChanged(usableArea_, orientation == 3 || orientation == 4);
    }

    // End-to-end tests drive the dialogs and modal screens through a socket that the
    // environment names; without it nothing listens.
    bool startDialogAutomation() {
        auto automation = gtk::DialogAutomation::fromEnvironment(screens_);
        if (!automation) {
            std::fprintf(stderr, "tessera run: %s\n", automation.error().c_str());
            exitStatus_ = 1;
            g_application_quit(G_APPLICATION(app_.get()));
            return false;
        }
        dialogAutomation_ = std::move(automation).value();
        return true;
    }

    void shutdown() {
        stopWatchingUsableArea();
        if (!delegate_) {
            return;
        }
        stopWatching();
        delegate_->applicationWillTerminate();
        delegate_.reset();
        requestedStatus_ = appControl_ ? appControl_->requestedStatus() : 0;
        setPlatform(Platform{});
        installPluginFactory(nullptr);
    }

    // The first finished load of the front page, for tools that wait for it. The front
    // view goes only when the delegate does, at shutdown, after which nothing is told.
    // With --exit-after-load a page that fails, or does not load in time, ends the run
    // with status 1 and the reason, so tools waiting for it neither hang nor take a
    // failure for a success.
    void watchFrontPageLoad() {
        EBrowserController* controller = delegate_->meBrwCtrler.get();
        if (EBrowserView* front = controller ? controller->frontBrowserView() : nullptr) {
            front->addObserver(*this);
            frontView_ = front;
        }
        if (options_.exitAfterLoad) {
            loadDeadline_ = mainLoop_.startTimer(
                std::chrono::seconds(options_.loadTimeoutSeconds), TimerRepeat::Once, [this] {
                    giveUpOnFrontPage("did not load within " +
                                      std::to_string(options_.loadTimeoutSeconds) +
                                      " s (--load-timeout changes the limit)");
                });
        }
    }

    void browserViewDidStartLoad(EBrowserView&) override {
        // A page that replaces itself while it loads cancels its first load; the next
        // one decides.
        failureSettling_.stop();
    }

    void browserViewDidFinishLoad(EBrowserView& view) override {
        // The engine refuses some addresses (restricted ports) by showing an empty page
        // instead of failing: that is no start page.
        if (view.curUrl() == "about:blank") {
            browserViewDidFailLoad(view);
            return;
        }
        view.removeObserver(*this);
        frontView_ = nullptr;
        loadDeadline_.stop();
        failureSettling_.stop();
        frontPageLoaded_ = true;
        if (options_.exitAfterLoad) {
            // Tools that start the runner (benchmarks, scripts) wait for this line.
            std::printf("front page loaded\n");
            std::fflush(stdout);
        }
        scheduleFinish();
    }

    // A load that fails is final unless the page starts another at once (a load the page
    // cancelled by navigating is reported as a failure too).
    void browserViewDidFailLoad(EBrowserView&) override {
        failureSettling_ = mainLoop_.startTimer(
            std::chrono::milliseconds(kFailureSettleMs), TimerRepeat::Once, [this] {
                std::fprintf(stderr, "tessera run: the start page %s failed to load\n",
                             startPageName().c_str());
                if (options_.exitAfterLoad) {
                    stopWatching();
                    exitStatus_ = 1;
                    g_application_quit(G_APPLICATION(app_.get()));
                }
            });
    }

    void giveUpOnFrontPage(const std::string& reason) {
        stopWatching();
        std::fprintf(stderr, "tessera run: the start page %s %s\n", startPageName().c_str(),
                     reason.c_str());
        exitStatus_ = 1;
        g_application_quit(G_APPLICATION(app_.get()));
    }

    void stopWatching() {
        if (frontView_) {
            frontView_->removeObserver(*this);
            frontView_ = nullptr;
        }
        loadDeadline_.stop();
        failureSettling_.stop();
        afterStart_.stop();
    }

    std::string startPageName() const {
        EBrowserController* controller = delegate_ ? delegate_->meBrwCtrler.get() : nullptr;
        WWidgetMgr* manager = controller ? controller->mwWgtMgr : nullptr;
        std::shared_ptr<WWidget> main = manager ? manager->mainWidget() : nullptr;
        return main && main->indexUrl ? *main->indexUrl : std::string("(none)");
    }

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

    // The start image has gone and the main frame shows the front page.
    void startFinished() {
        startFinished_ = true;
        scheduleFinish();
    }

    // The screenshot and the exit follow the start, and with --exit-after-load also the
    // front page's load (the start image also goes when the page fails).
    void scheduleFinish() {
        if (options_.screenshot.empty() && !options_.exitAfterLoad) {
            return;
        }
        if (!startFinished_ || (options_.exitAfterLoad && !frontPageLoaded_) || finishScheduled_) {
            return;
        }
        finishScheduled_ = true;
        // Give the page a moment to draw its first frames.
        afterStart_ = mainLoop_.startTimer(std::chrono::milliseconds(options_.screenshotDelayMs),
                                           TimerRepeat::Once, [this] { finishAfterStart(); });
    }

    void finishAfterStart() {
        if (!options_.screenshot.empty()) {
            std::string error;
            // The device's screen, without the window's border.
            GtkWidget* screen = adw_application_window_get_content(ADW_APPLICATION_WINDOW(window_));
            if (saveWindowScreenshot(screen, options_.screenshot, &error)) {
                std::printf("screenshot: %s\n", options_.screenshot.c_str());
                std::fflush(stdout);
            } else if (++screenshotTries_ < 20) {
                // The window may be between two frames (a transition just ended); the
                // next frame will draw.
                afterStart_ =
                    mainLoop_.startTimer(std::chrono::milliseconds(100), TimerRepeat::Once,
                                         [this] { finishAfterStart(); });
                return;
            } else {
                std::fprintf(stderr, "tessera: cannot take the screenshot: %s\n", error.c_str());
                exitStatus_ = 1;
            }
        }
        if (options_.exitAfterLoad) {
            g_application_quit(G_APPLICATION(app_.get()));
        }
    }

    RunOptions options_;
    GRefPtr<AdwApplication> app_;
    GtkWindow* window_ = nullptr;
    gtk::GLibMainLoop mainLoop_;
    // Declared before everything that lists a screen in it.
    gtk::ModalScreens screens_;
    std::unique_ptr<gtk::AdwDialogs> dialogs_;
    std::unique_ptr<gtk::DialogAutomation> dialogAutomation_;
    std::unique_ptr<gtk::GtkFilePicker> filePicker_;
    std::unique_ptr<gtk::GtkContactPicker> contactPicker_;
    std::unique_ptr<gtk::DBusNetworkLinks> networkLinks_;
    std::unique_ptr<gtk::FeedbackdVibrator> vibrator_;
    std::unique_ptr<gtk::PortalMailComposer> mailComposer_;
    std::unique_ptr<gtk::WebKitWebContentFactory> webContents_;
    std::unique_ptr<Defaults> defaults_;
    std::unique_ptr<soup::SoupHttpClient> http_;
    std::unique_ptr<gtk::GdkPixbufImageCodec> images_;
    std::unique_ptr<gtk::GstCapture> capture_;
    std::unique_ptr<gtk::GstVideoPlayer> videoPlayer_;
    std::unique_ptr<gtk::GtkAppControl> appControl_;
    std::unique_ptr<TesseraPseudoDelegate> delegate_;
    Timer afterStart_;
    Timer loadDeadline_;
    Timer failureSettling_;
    EBrowserView* frontView_ = nullptr;
    bool frontPageLoaded_ = false;
    bool startFinished_ = false;
    bool finishScheduled_ = false;
    static constexpr int kFailureSettleMs = 1000;
    GRefPtr<GdkSurface> toplevel_;
    gulong computeSizeHandler_ = 0;
    Size usableArea_;
    Timer usableAreaTimer_;
    UsableAreaKeyboard keyboard_{KeyboardNotifications::shared()};
    int exitStatus_ = 0;
    int requestedStatus_ = 0;
    int screenshotTries_ = 0;
    // Whether the pages were told the application went to the background; the first
    // activation counts as coming back (the front page hears onResume at launch).
    bool resignedActive_ = true;
};

}  // namespace

int runRunCommand(int argc, char** argv) {
    RunOptions options;
    bool help = false;
    if (auto error = parseOptions(argc, argv, options, help)) {
        std::fprintf(stderr, "tessera run: %s\n\n%s", error->c_str(), kUsage);
        return 2;
    }
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // A bundle that cannot work is refused before any window opens, with one line that
    // names the cause.
    auto refuse = [](const std::string& reason) {
        std::fprintf(stderr, "tessera run: %s\n", reason.c_str());
        return 1;
    };
    std::string bundle = absolutePath(options.bundle);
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
    if (auto problem = bridgeScriptProblem(bundle, environment.settings(),
                                           settingsOrigin(bundle, options.settings))) {
        return refuse(*problem);
    }
    if (auto problem = mainWidgetStartProblem(bundle)) {
        return refuse(*problem);
    }
    environment.setDevice(options.device);
    if (!environment.createHomeFolders()) {
        std::fprintf(stderr, "tessera run: cannot create the home folder '%s'\n",
                     environment.homePath().c_str());
        return 1;
    }
    static ConsoleBridgeTrace consoleTrace;
    if (options.traceBridge) {
        setBridgeTrace(&consoleTrace);
    }
    Runner runner(std::move(options));
    return runner.run();
}

}  // namespace tessera::app
