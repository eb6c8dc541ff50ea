#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bridge/EUExBase.h"
#include "bridge/EUExManager.h"
#include "browser/EBrowserView.h"
#include "platform/testing/FakeWebContent.h"
#include "platform/testing/TestPlatform.h"
#include "util/GLibPtr.h"

namespace tessera::testing {

inline void writeBytes(const std::string& path, std::string_view bytes) {
    GUniqueString folder(g_path_get_dirname(path.c_str()));
    g_mkdir_with_parents(folder.get(), 0755);
    ASSERT_TRUE(
        g_file_set_contents(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), nullptr))
        << path;
}

inline std::string readBytes(const std::string& path) {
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

// A fresh folder under the temporary folder, removed with everything in it.
class ScratchFolder {
  public:
    ScratchFolder() {
        GErrorOut error;
        GUniqueString path(g_dir_make_tmp("tessera-data-XXXXXX", error.out()));
        EXPECT_TRUE(path) << error.message();
        path_ = path ? path.get() : "";
    }
    ~ScratchFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view relative) const {
        return path_ + "/" + std::string(relative);
    }

  private:
    std::string path_;
};

// A browser view on the test platform and one of its plug-ins, driven by command arrays
// as the bridge drives it; the statements the plug-in sends are read from the page.
class PluginHarness {
  public:
    explicit PluginHarness(std::string objectName, std::shared_ptr<WWidget> widget = nullptr)
        : objectName_(std::move(objectName)),
          view_(Rect{0, 0, 320, 480}, nullptr, std::move(widget), nullptr, "root",
                F_EBRW_VIEW_TYPE_MAIN, nullptr),
          page_(*test_.webContents.last()) {}

    EBrowserView& view() { return view_; }
    TestPlatform& platform() { return test_; }
    FakeWebContent& page() { return page_; }
    EUExBase& plugin() { return *view_.meUExManager->plugin(objectName_); }
    std::string documents() const { return test_.home() + "/Documents"; }

    // Runs the method with the arguments and returns the statements it sent.
    std::vector<std::string> call(const std::string& method, std::vector<std::string> args = {}) {
        page_.clearStatements();
        CommandArray command{"uex", objectName_, method};
        command.insert(command.end(), args.begin(), args.end());
        plugin().doAction(command);
        std::vector<std::string> sent = page_.statements();
        page_.clearStatements();
        return sent;
    }

  private:
    TestPlatform test_;
    std::string objectName_;
    EBrowserView view_;
    FakeWebContent& page_;
};

// The callback statement with an integer value, as the base formatter writes it.
inline std::string intCallback(const std::string& name, int opId, int dataType, int value) {
    return "if(" + name + "!=null){" + name + "(" + std::to_string(opId) + "," +
           std::to_string(dataType) + "," + std::to_string(value) + ");}";
}

// The callback statement with a text value; the text is given as it appears between the
// quotes (already escaped).
inline std::string textCallback(const std::string& name, int opId, int dataType,
                                const std::string& quoted) {
    return "if(" + name + "!=null){" + name + "(" + std::to_string(opId) + "," +
           std::to_string(dataType) + ",'" + quoted + "');}";
}

inline std::string errorStatement(int opId, int code, const std::string& message) {
    return "if(uexTessera.cbError!=null){uexTessera.cbError(" + std::to_string(opId) + "," +
           std::to_string(code) + ",'" + message + "');}";
}

}  // namespace tessera::testing
