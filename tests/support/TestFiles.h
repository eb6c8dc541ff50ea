#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "util/GLibPtr.h"

namespace tessera::testing {

// A fresh folder under the temporary folder, removed with everything in it (links are
// removed, never followed).
class TempDir {
  public:
    TempDir() {
        GErrorOut error;
        GUniqueString path(g_dir_make_tmp("tessera-test-XXXXXX", error.out()));
        EXPECT_TRUE(path) << error.message();
        path_ = path ? path.get() : "";
    }
    ~TempDir() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view relative) const {
        return path_ + "/" + std::string(relative);
    }

  private:
    std::string path_;
};

// Writes the bytes, making the folders on the way.
inline void writeFile(const std::string& path, std::string_view bytes) {
    GUniqueString folder(g_path_get_dirname(path.c_str()));
    g_mkdir_with_parents(folder.get(), 0755);
    ASSERT_TRUE(
        g_file_set_contents(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), nullptr))
        << path;
}

// The file's bytes, or "<missing>" when it cannot be read.
inline std::string readFile(const std::string& path) {
    char* raw = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &raw, &length, nullptr)) {
        return "<missing>";
    }
    GUniqueString owned(raw);
    return std::string(raw, length);
}

inline bool pathExists(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

}  // namespace tessera::testing
