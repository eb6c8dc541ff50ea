#pragma once

#include <optional>
#include <string>

#include "util/InfoList.h"
#include "util/Result.h"
#include "util/Settings.h"

namespace tessera {

// The device the application runs on, as the device profile of the window gives it:
// its screen as the device was held at start (a width above the height means it started
// in landscape). Turning the device never changes the profile: its class and its screen
// are the device's own, only the interface's orientation changes.
struct DeviceProfile {
    int width = 320;
    int height = 480;
    // The screen's sides with the device upright.
    int uprightWidth() const { return width < height ? width : height; }
    int uprightHeight() const { return width < height ? height : width; }
    bool startsInLandscape() const { return width > height; }
    // Tablets are the devices whose upright width is 768 or more.
    bool isTablet() const { return uprightWidth() >= 768; }
};

// Where the running application lives: its bundle (the read-only resources folder) and
// its home with Documents/, tmp/ and Library/. Set up once at start (or by a test).
class AppEnvironment {
  public:
    static AppEnvironment& current();

    const std::string& bundlePath() const { return bundlePath_; }
    const std::string& homePath() const { return homePath_; }
    std::string documentsPath() const { return homePath_ + "/Documents"; }
    std::string temporaryPath() const { return homePath_ + "/tmp"; }
    std::string libraryPath() const { return homePath_ + "/Library"; }
    std::string defaultsPath() const { return homePath_ + "/Library/Preferences/defaults.json"; }

    const DeviceProfile& device() const { return device_; }

    // The bundle's information list (Info.json) and the build settings (Settings.json of
    // the bundle, overridden by the --settings file).
    const InfoList& infoList() const { return infoList_; }
    const Settings& settings() const { return settings_; }
    void setInfoList(InfoList list) { infoList_ = std::move(list); }
    void setSettings(Settings settings) { settings_ = std::move(settings); }

    void setBundlePath(std::string path);
    void setHomePath(std::string path);
    void setDevice(const DeviceProfile& device) { device_ = device; }

    // Creates Documents/, tmp/ and Library/Preferences/ under the home when missing.
    bool createHomeFolders() const;

    // The default home of an application: $XDG_DATA_HOME/tessera/<identifier> (the XDG
    // default ~/.local/share when the variable is unset). Fails for an identifier that
    // cannot name a single folder.
    static Result<std::string> defaultHomePath(const std::string& bundleIdentifier);

    // Sets the environment up for a bundle: reads its Info.json, picks the home (the
    // given folder, else the default one for its identifier) and reads the settings
    // (the bundle's Settings.json, then the override file key by key). A missing or
    // damaged Info.json, or an override file that cannot be read, fails; a faulty
    // setting is reported on the console and left out, so only what needs it fails.
    Status loadBundle(const std::string& bundlePath, const std::optional<std::string>& home,
                      const std::optional<std::string>& settingsFile);

  private:
    std::string bundlePath_;
    std::string homePath_;
    DeviceProfile device_;
    InfoList infoList_;
    Settings settings_;
};

}  // namespace tessera
