// The method tables of the plug-in objects, checked through the registry of a real
// browser view: pages reach every method by its script name, so a name on the wrong index
// runs the wrong method.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/EUExManager.h"
#include "browser/EBrowserView.h"
#include "doubles/FakeWebContent.h"
#include "plugins/PluginCatalog.h"

namespace tessera {
namespace {

class MethodTableTest : public ::testing::Test {
  protected:
    MethodTableTest()
        : view_(Rect{0, 0, 320, 460}, nullptr, nullptr, nullptr, "", 0,
                std::make_unique<testing::FakeWebContent>()) {}

    // The plug-in the view's registry holds under a script name, or nullptr.
    const EUExBase* plugin(const std::string& name) const {
        return view_.meUExManager->plugin(name);
    }

    ScopedPluginFactory catalog_{PluginCatalog::instance()};
    EBrowserView view_;
};

TEST_F(MethodTableTest, NamesMapToTheIndexesPagesUse) {
    struct Row {
        const char* plugin;
        const char* method;
        int index;
    };
    const Row rows[] = {
        {"uexWindow", "confirm", 3},
        {"uexWindow", "openSlibing", 8},
        {"uexWindow", "loadObfuscationData", 14},
        {"uexWindow", "evaluatePopoverScript", 21},
        {"uexWindow", "getUrlQuery", 27},
        {"uexTessera", "exit", 3},
        {"uexTessera", "getWidgetInfo", 6},
        {"uexTessera", "getMainWidgetId", 8},
        {"uexFileMgr", "deleteFileByID", 5},
        {"uexFileMgr", "isFileExistByID", 8},
        {"uexFileMgr", "getFileTypeByID", 9},
        {"uexFileMgr", "explorer", 10},
        {"uexFileMgr", "readPercent", 20},
        {"uexFileMgr", "readPre", 22},
        {"uexFileMgr", "getFileRealPath", 23},
        {"uexZip", "zip", 0},
        {"uexZip", "unzip", 1},
        {"uexUploaderMgr", "uploadFile", 3},
        {"uexAudio", "openSoundPool", 9},
        {"uexAudio", "stopFromSoundPool", 11},
        {"uexWidget", "getPushInfo", 7},
        {"uexJabber", "refuseAcceptFile", 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.plugin) + "." + row.method);
        const EUExBase* registered = plugin(row.plugin);
        ASSERT_NE(registered, nullptr);
        const auto& table = registered->methodDict;
        auto found = table.find(row.method);
        ASSERT_NE(found, table.end());
        EXPECT_EQ(found->second, row.index);
    }
    // Names are case-sensitive: the file plug-in's id queries end in "ID", and its
    // callback spelling (cbIsFileExistById) is no method name.
    ASSERT_NE(plugin("uexFileMgr"), nullptr);
    EXPECT_FALSE(plugin("uexFileMgr")->methodDict.contains("isFileExistById"));
    ASSERT_NE(plugin("uexWindow"), nullptr);
    EXPECT_FALSE(plugin("uexWindow")->methodDict.contains("urlQuery"));
}

// The index of the method a command would run in the registered plug-in, or -1 when it
// would run none; nothing is run.
int methodRun(const EUExBase* plugin, const std::string& object, const std::string& method,
              std::vector<std::string> args) {
    const PluginMethod* row =
        plugin->methodFor(Command{object, method, Arguments(std::move(args))});
    return row ? row->index : -1;
}

// Methods whose missing arguments have an answer of their own must still run, so that
// the answer (an error code, a default) reaches the page; the others must not run short.
TEST_F(MethodTableTest, ShortCommandsRunOnlyWhereMissingArgumentsHaveAnAnswer) {
    struct Row {
        const char* plugin;
        const char* method;
        std::vector<std::string> args;
        int runs;
    };
    const Row rows[] = {
        {"uexZip", "unzip", {}, 1},
        {"uexFileMgr", "explorer", {}, 10},
        {"uexWidget", "startWidget", {"app"}, 0},
        {"uexWindow", "toast", {"0", "5", "hi"}, 15},
        {"uexWindow", "confirm", {"title", "message"}, -1},
        {"uexFileMgr", "openFile", {"1", "a.txt"}, -1},
        {"uexLog", "sendLog", {}, -1},
        {"uexLog", "sendLog", {"line"}, 0},
        {"uexDownloaderMgr", "download", {}, 2},  // every argument has a missing answer
        {"uexXmlHttpMgr", "open", {"1", "get"}, -1},
        {"uexCall", "dial", {}, 0},
        // Missing arguments have answers of their own here.
        {"uexPay", "pay", {}, 0},         // status 3 "支付插件不完整"
        {"uexAudio", "open", {}, 0},      // a missing path has its error
        {"uexSensor", "open", {"1"}, 0},  // a missing rate: nothing opens
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.plugin) + "." + row.method);
        const EUExBase* registered = plugin(row.plugin);
        ASSERT_NE(registered, nullptr);
        EXPECT_EQ(methodRun(registered, row.plugin, row.method, row.args), row.runs);
    }
}

}  // namespace
}  // namespace tessera
