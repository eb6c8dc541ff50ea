#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "TestFiles.h"
#include "bridge/EUExBase.h"
#include "bridge/EUExManager.h"
#include "browser/EBrowserView.h"
#include "doubles/FakeWebContent.h"
#include "doubles/TestPlatform.h"
#include "util/GLibPtr.h"

namespace tessera::testing {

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
        plugin().doAction(Command{objectName_, method, Arguments(std::move(args))});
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
