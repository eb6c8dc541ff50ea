#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "TestFiles.h"
#include "doubles/ConsoleCapture.h"
#include "util/AppEnvironment.h"
#include "util/GLibPtr.h"
#include "util/Log.h"
#include "widget/FileTree.h"

namespace tessera::testing {

// Points the application environment at a temporary bundle and home for one test and
// restores it afterwards: bundle at <tmp>/Test.app, home at <tmp>/home.
class EnvironmentScope {
  public:
    EnvironmentScope() : saved_(AppEnvironment::current()) {
        AppEnvironment& environment = AppEnvironment::current();
        environment.setBundlePath(dir_ / "Test.app");
        environment.setHomePath(dir_ / "home");
        g_mkdir_with_parents(bundle().c_str(), 0755);
        EXPECT_TRUE(environment.createHomeFolders());
    }
    ~EnvironmentScope() { AppEnvironment::current() = saved_; }

    std::string bundle() const { return AppEnvironment::current().bundlePath(); }
    std::string documents() const { return AppEnvironment::current().documentsPath(); }
    std::string home() const { return AppEnvironment::current().homePath(); }
    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_;
    AppEnvironment saved_;
};

// Settings with a fixed cipher key, a non-identity table and a passphrase, for tests.
inline Settings testSettings() {
    Settings settings;
    CipherTable table;
    for (size_t i = 0; i < 256; ++i) {
        table[i] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);  // 7 is odd: a permutation
    }
    settings.set(settings_keys::kFileCipherKey, "key with\ttabs, spaces and punctuation!");
    settings.set(settings_keys::kFileCipherTable, Settings::tableToHex(table));
    settings.set(settings_keys::kBridgePassphrase, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567");
    settings.set(settings_keys::kDigestTexts,
                 nlohmann::json::array({std::string(22, 'a'), std::string(21, 'b'),
                                        std::string(22, 'c'), std::string(22, 'd')}));
    return settings;
}

}  // namespace tessera::testing
