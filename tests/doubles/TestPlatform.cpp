/*
 * Swaps the current platform and application environment for test doubles and a temporary home
 * while a TestPlatform exists. The constructor saves the current values, makes the home with the
 * bundle folder inside it, points the environment there and then installs the doubles. The
 * destructor puts the saved values back and deletes the home.
 */
#include "doubles/TestPlatform.h"

#include <glib.h>

#include <filesystem>
#include <stdexcept>

#include "plugins/PluginCatalog.h"
#include "util/GLibPtr.h"

namespace tessera::testing {

TestPlatform::TestPlatform() : plugins_(PluginCatalog::instance()) {
    AppEnvironment& environment = AppEnvironment::current();
    previousPlatform_ = platform();
    previousBundle_ = environment.bundlePath();
    previousHome_ = environment.homePath();
    previousDevice_ = environment.device();
    previousSettings_ = environment.settings();

    GErrorOut error;
    GUniqueString folder(g_dir_make_tmp("tessera-test-XXXXXX", error.out()));
    if (!folder) {
        throw std::runtime_error(std::string("cannot make a temporary home: ") + error.message());
    }
    home_ = folder.get();
    bundle_ = home_ + "/Test.app";
    std::filesystem::create_directories(bundle_);

    environment.setHomePath(home_);
    environment.setBundlePath(bundle_);
    environment.setDevice(DeviceProfile{});
    // The keys of the development settings, so encrypted bundle files can be written and
    // read back as a packed bundle would be.
    auto settings = Settings::fromFile(std::string(TESSERA_SOURCE_DIR) +
                                       "/tests/fixtures/settings/dev-settings.json");
    environment.setSettings(settings ? *settings : Settings{});
    if (!environment.createHomeFolders()) {
        throw std::runtime_error("cannot create the folders of the temporary home " + home_);
    }
    // Must follow setHomePath and createHomeFolders, because the path comes from the environment
    // and has to lie in the temporary home.
    defaults = std::make_unique<Defaults>(environment.defaultsPath());

    Platform services;
    services.mainLoop = &mainLoop;
    services.dialogs = &dialogs;
    services.webContents = &webContents;
    services.defaults = defaults.get();
    setPlatform(services);
}

TestPlatform::~TestPlatform() {
    // Members are destroyed only after this body, so the platform stops pointing at the doubles
    // while they still exist.
    setPlatform(previousPlatform_);
    AppEnvironment& environment = AppEnvironment::current();
    environment.setHomePath(previousHome_);
    environment.setBundlePath(previousBundle_);
    environment.setDevice(previousDevice_);
    environment.setSettings(previousSettings_);
    // The error_code overload keeps a failed removal from throwing out of the destructor. The
    // bundle goes too, since it lies inside the home.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

void TestPlatform::writeBundleFile(const std::string& relative, const std::string& contents) const {
    std::filesystem::path path = std::filesystem::path(bundle_) / relative;
    std::filesystem::create_directories(path.parent_path());
    GErrorOut error;
    // Passing the length keeps zero bytes in the contents, as encrypted files may hold them.
    if (!g_file_set_contents(path.c_str(), contents.data(), static_cast<gssize>(contents.size()),
                             error.out())) {
        throw std::runtime_error("cannot write " + path.string() + ": " + error.message());
    }
}

}  // namespace tessera::testing
