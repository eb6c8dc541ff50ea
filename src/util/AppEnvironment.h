#pragma once

#include <string>

namespace tessera {

// The screen the application runs on: the device profile of the window.
struct DeviceProfile {
    int width = 320;
    int height = 480;
    // Tablets are the profiles whose width is 768 or more.
    bool isTablet() const { return width >= 768; }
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

    void setBundlePath(std::string path);
    void setHomePath(std::string path);
    void setDevice(const DeviceProfile& device) { device_ = device; }

    // Creates Documents/, tmp/ and Library/Preferences/ under the home when missing.
    bool createHomeFolders() const;

private:
    std::string bundlePath_;
    std::string homePath_;
    DeviceProfile device_;
};

}  // namespace tessera
