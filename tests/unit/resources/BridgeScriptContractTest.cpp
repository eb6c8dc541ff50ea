// The bridge script defines every method of every plug-in's table on the plug-in's
// script object: a method missing from the script is unreachable from pages.
#include <gtest/gtest.h>

#include <glib.h>

#include <regex>
#include <set>
#include <string>

#include "bridge/EUExManager.h"
#include "browser/EBrowserView.h"
#include "doubles/FakeWebContent.h"
#include "plugins/PluginCatalog.h"

namespace tessera {
namespace {

// Reads the script from the source tree. A failed read marks the test as failed but still returns:
// contents stays null and length 0, giving an empty text, and g_free accepts null.
std::string bridgeScript() {
    char* contents = nullptr;
    gsize length = 0;
    std::string path = std::string(TESSERA_SOURCE_DIR) + "/resources/uex.js";
    EXPECT_TRUE(g_file_get_contents(path.c_str(), &contents, &length, nullptr)) << path;
    std::string text(contents ? contents : "", length);
    g_free(contents);
    return text;
}

// The method names the script gives an object: define('uexZip', ['zip', 'unzip']).
std::set<std::string> scriptMethods(const std::string& script, const std::string& object) {
    // The object name goes into the pattern as it is, so it must hold no regex characters. The
    // group captures up to the closing bracket.
    std::regex definition("define\\('" + object + "', \\[([^\\]]*)\\]\\)");
    std::smatch match;
    std::set<std::string> names;
    if (!std::regex_search(script, match, definition)) {
        return names;
    }
    // A copy that must outlive the loop, since the iterators point into it.
    std::string list = match[1];
    std::regex name("'([^']+)'");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), name);
         it != std::sregex_iterator(); ++it) {
        names.insert((*it)[1]);
    }
    return names;
}

TEST(BridgeScriptContract, EveryTableMethodIsDefinedOnItsObject) {
    std::string script = bridgeScript();
    // Must come before the view, whose manager takes its plug-ins from the installed factory.
    ScopedPluginFactory catalog(PluginCatalog::instance());
    EBrowserView view(Rect{0, 0, 320, 480}, nullptr, nullptr, nullptr, "", 0,
                      std::make_unique<testing::FakeWebContent>());
    // Fixes the number of plug-ins, so that one dropped from the catalog cannot go unnoticed by
    // the loop.
    ASSERT_EQ(PluginCatalog::instance().pluginNames().size(), 25u);
    for (std::string_view objectName : PluginCatalog::instance().pluginNames()) {
        std::string object(objectName);
        const EUExBase* plugin = view.meUExManager->plugin(object);
        ASSERT_NE(plugin, nullptr) << object;
        std::set<std::string> defined = scriptMethods(script, object);
        std::set<std::string> table;
        for (const auto& [name, index] : plugin->methodDict) {
            table.insert(name);
        }
        // Comparing whole sets works both ways: a name found just in the script fails too.
        EXPECT_EQ(defined, table) << "the script's methods of " << object;
    }
}

}  // namespace
}  // namespace tessera
