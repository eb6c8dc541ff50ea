/*
 * Builds a working browser view inside the test process and takes it down again. The constructor
 * fills the process-wide state first (environment, bridge script, platform, plug-in factory) and
 * only then creates the view that relies on it; the destructor goes the other way. Tests then
 * write a page with writePage(), pass its URL to loadAndWait() and spin the loop with runUntil().
 * As that state is shared by the whole process, only one harness should exist at a time.
 */
#include "PageHarness.h"
#include "RunUntil.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "bridge/BridgeScript.h"
#include "bridge/PluginFactory.h"
#include "platform/Platform.h"
#include "plugins/PluginCatalog.h"
#include "util/AppEnvironment.h"
#include "util/GLibPtr.h"

namespace tessera::testing {

// The text is built with the length GLib reports, and the buffer is GLib's to free.
std::string PageHarness::bridgeScriptSource() {
    char* contents = nullptr;
    gsize length = 0;
    std::string path = std::string(TESSERA_RESOURCES_DIR) + "/uex.js";
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
        throw std::runtime_error("cannot read " + path);
    }
    std::string text(contents, length);
    g_free(contents);
    return text;
}

PageHarness::PageHarness() {
    gtk_init();
    GErrorOut error;
    GUniqueString dir(g_dir_make_tmp("tessera-e2e-XXXXXX", error.out()));
    if (!dir) {
        throw std::runtime_error(error.message());
    }
    home_ = dir.get();
    // The paths are set before createHomeFolders() and defaultsPath() are called, so both work on
    // the temporary home.
    AppEnvironment& environment = AppEnvironment::current();
    environment.setHomePath(home_);
    environment.setBundlePath(home_ + "/bundle.app");
    environment.setDevice(DeviceProfile{320, 480});
    environment.createHomeFolders();
    setBridgeScriptOverride(bridgeScriptSource());

    window_ = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window_, 320, 480);
    dialogs_ = std::make_unique<gtk::AdwDialogs>(window_);
    webContents_ = std::make_unique<gtk::WebKitWebContentFactory>();
    defaults_ = std::make_unique<Defaults>(environment.defaultsPath());
    // The platform gets plain pointers to members of this object, which keeps ownership; the
    // destructor has to reset it before they go.
    setPlatform(Platform{.mainLoop = &mainLoop_,
                         .dialogs = dialogs_.get(),
                         .webContents = webContents_.get(),
                         .defaults = defaults_.get()});
    installPluginFactory(&PluginCatalog::instance());
    group_ = webContents_->createGroup();
    view_ =
        std::make_unique<EBrowserView>(Rect{0, 0, 320, 480}, nullptr, nullptr, nullptr, "root",
                                       F_EBRW_VIEW_TYPE_MAIN, webContents_->create(group_.get()));
    // The cast holds because the view's content was made by webContents_, the WebKit factory.
    gtk_window_set_child(window_, static_cast<gtk::WebKitWebContent&>(view_->content()).widget());
    gtk_window_present(window_);
}

PageHarness::~PageHarness() {
    // The view goes before the group its content was created in, and both before the window.
    view_.reset();
    group_.reset();
    gtk_window_destroy(window_);
    // Let WebKit finish tearing the view down before the platform goes.
    runUntil([] { return false; }, std::chrono::milliseconds(50));
    // Clears the borrowed pointers while the members still exist; they are destroyed after this
    // body ends.
    setPlatform(Platform{});
    installPluginFactory(nullptr);
    clearBridgeScriptOverride();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);  // links removed, never followed
}

std::string PageHarness::writePage(const std::string& name, const std::string& html) const {
    std::string path = home_ + "/" + name;
    if (!g_file_set_contents(path.c_str(), html.data(), static_cast<gssize>(html.size()),
                             nullptr)) {
        throw std::runtime_error("cannot write " + path);
    }
    // The conversion also escapes characters: "a b.html" ends up as "a%20b.html" in the URL.
    GUniqueString uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return uri.get();
}

bool PageHarness::runUntil(const std::function<bool()>& condition,
                           std::chrono::milliseconds limit) const {
    return runLoopUntil(condition, limit);
}

bool PageHarness::loadAndWait(const std::string& url) {
    view_->loadWithUrl(url);
    return runUntil([this] {
        // The flag is tested first, so the script is evaluated only once the load has finished.
        // Both uex and uexWindow must be objects, and the default limit of 30 seconds covers the
        // whole wait.
        return (view_->mFlag & F_EBRW_VIEW_FLAG_LOAD_FINISHED) != 0 &&
               view_->stringByEvaluatingJavaScriptFromString(
                   "typeof uex === 'object' && typeof uexWindow === 'object' ? 'yes' : 'no'") ==
                   "yes";
    });
}

}  // namespace tessera::testing
