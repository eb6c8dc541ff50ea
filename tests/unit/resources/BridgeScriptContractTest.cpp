// The bridge script of the build defines exactly the catalog's objects, each with exactly
// its method table: a method missing from the script is unreachable from pages, and one
// the tables do not have does nothing.
#include <gtest/gtest.h>

#include <glib.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "bridge/PluginMethod.h"
#include "plugins/PluginCatalog.h"

namespace tessera {
namespace {

std::string bridgeScript() {
    char* contents = nullptr;
    gsize length = 0;
    EXPECT_TRUE(g_file_get_contents(TESSERA_BRIDGE_SCRIPT, &contents, &length, nullptr))
        << TESSERA_BRIDGE_SCRIPT;
    std::string text(contents ? contents : "", length);
    g_free(contents);
    return text;
}

// Every define('uexZip', ['zip', 'unzip']) of the script: object to method names.
std::map<std::string, std::set<std::string>> scriptObjects(const std::string& script) {
    std::map<std::string, std::set<std::string>> objects;
    const std::regex definition("define\\('([^']+)', \\[([^\\]]*)\\]\\)");
    const std::regex name("'([^']+)'");
    for (auto it = std::sregex_iterator(script.begin(), script.end(), definition);
         it != std::sregex_iterator(); ++it) {
        const std::string list = (*it)[2];
        std::set<std::string>& methods = objects[(*it)[1]];
        for (auto m = std::sregex_iterator(list.begin(), list.end(), name);
             m != std::sregex_iterator(); ++m) {
            methods.insert((*m)[1]);
        }
    }
    return objects;
}

TEST(BridgeScriptContract, TheScriptDefinesTheCatalogsObjectsWithTheirTables) {
    std::map<std::string, std::set<std::string>> tables;
    for (const PluginRow& row : PluginCatalog::instance().rows()) {
        std::set<std::string>& methods = tables[std::string(row.name)];
        for (const PluginMethod& method : row.methods->rows()) {
            methods.insert(std::string(method.name));
        }
    }
    EXPECT_EQ(scriptObjects(bridgeScript()), tables);
}

TEST(BridgeScriptContract, NoPlaceholderIsLeftInTheScript) {
    EXPECT_EQ(bridgeScript().find("@PLUGIN_OBJECTS@"), std::string::npos);
}

}  // namespace
}  // namespace tessera
