#pragma once

#include <memory>
#include <string>

#include "bridge/PluginFactory.h"
#include "doubles/FakeMainLoop.h"
#include "doubles/FakeWebContent.h"
#include "doubles/ScriptedDialogs.h"
#include "platform/Platform.h"
#include "util/AppEnvironment.h"
#include "util/Defaults.h"

namespace tessera::testing {

// Installs the in-memory doubles as the platform, the catalog of the real plug-ins as the
// registries' factory, and an application environment with a fresh temporary home
// (Documents/, tmp/, Library/Preferences/) and an empty bundle folder (<home>/Test.app),
// for the lifetime of the object. Afterwards the previous platform and environment come
// back and both folders are removed.
//
//   TEST(Something, Works) {
//       TestPlatform test;
//       EBrowserView view(..., nullptr);         // gets a FakeWebContent
//       FakeWebContent& page = *test.webContents.last();
//       test.mainLoop.advance(200);
//   }
class TestPlatform {
  public:
    TestPlatform();
    ~TestPlatform();
    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

    const std::string& home() const { return home_; }
    const std::string& bundle() const { return bundle_; }
    // Writes a file (and its folders) under the bundle; relative is like "uex/uex.js".
    void writeBundleFile(const std::string& relative, const std::string& contents) const;

    FakeMainLoop mainLoop;
    ScriptedDialogs dialogs;
    FakeWebContentFactory webContents;
    // The defaults of the temporary home (Library/Preferences/defaults.json).
    std::unique_ptr<Defaults> defaults;

  private:
    ScopedPluginFactory plugins_;
    Platform previousPlatform_;
    std::string previousBundle_;
    std::string previousHome_;
    DeviceProfile previousDevice_;
    Settings previousSettings_;
    std::string home_;
    std::string bundle_;
};

}  // namespace tessera::testing
