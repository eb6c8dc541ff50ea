#pragma once

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tessera::fuzzing {

// The fuzz target's own working folder, made on first use in the temporary folder (the
// runner gives each target a private /tmp) and removed with everything in it when the
// target exits.
inline const std::filesystem::path& workFolder() {
    // On the heap, so that it is still there for the removal at exit.
    static const std::filesystem::path* const folder = [] {
        gchar* made = g_dir_make_tmp("tessera-fuzz-XXXXXX", nullptr);
        if (!made) {
            std::abort();
        }
        auto* path = new std::filesystem::path(made);
        g_free(made);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(workFolder(), ignored);
        });
        return path;
    }();
    return *folder;
}

}  // namespace tessera::fuzzing
