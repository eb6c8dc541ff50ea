#pragma once

#include <cstdlib>
#include <string>

#include "util/Settings.h"

namespace tessera::fuzzing {

// The development settings the test bundles are packed with: their cipher key, table and
// bridge script passphrase.
inline const Settings& devSettings() {
    static const Settings settings = [] {
        auto read = Settings::fromFile(std::string(TESSERA_SOURCE_DIR) +
                                       "/tests/fixtures/settings/dev-settings.json");
        if (!read) {
            std::abort();
        }
        return *read;
    }();
    return settings;
}

}  // namespace tessera::fuzzing
