// Writes the bridge script of the build: the page side in resources/uex.js with the line
// that holds @PLUGIN_OBJECTS@ replaced by the definitions of the catalog's objects and
// methods, so the script pages get can never disagree with the method tables.
//
//     tessera_bridge_script TEMPLATE OUTPUT

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "plugins/PluginCatalog.h"

namespace {

constexpr const char* kMarker = "@PLUGIN_OBJECTS@";

int fail(const std::string& message) {
    std::fprintf(stderr, "tessera_bridge_script: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return fail("usage: tessera_bridge_script TEMPLATE OUTPUT");
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        return fail(std::string("cannot read ") + argv[1]);
    }
    std::ostringstream script;
    std::string line;
    bool replaced = false;
    while (std::getline(in, line)) {
        const size_t marker = line.find(kMarker);
        if (marker == std::string::npos) {
            script << line << '\n';
            continue;
        }
        const std::string indent = line.substr(0, line.find_first_not_of(' '));
        std::istringstream objects(tessera::PluginCatalog::instance().pageObjects());
        for (std::string definition; std::getline(objects, definition);) {
            script << indent << definition << '\n';
        }
        replaced = true;
    }
    if (!replaced) {
        return fail(std::string(argv[1]) + " has no line with " + kMarker);
    }
    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << script.str();
        if (!out.flush()) {
            return fail("cannot write " + temporary);
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        return fail(std::string("cannot write ") + argv[2]);
    }
    return 0;
}
