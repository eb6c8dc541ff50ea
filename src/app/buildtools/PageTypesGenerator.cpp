// Writes the TypeScript declarations of the plug-in objects from the catalog's method
// tables and the description files next to them, and fails on a method without a
// description or a description of a method no table has.
//
//     tessera_page_types OUTPUT DESCRIPTION.json...

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/buildtools/PageTypes.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "tessera_page_types: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return fail("usage: tessera_page_types OUTPUT DESCRIPTION.json...");
    }
    std::vector<nlohmann::json> descriptions;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i]);
        nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
        if (file.is_discarded() || !file.is_object()) {
            return fail(std::string(argv[i]) + ": not a JSON object");
        }
        descriptions.push_back(std::move(file));
    }
    const tessera::buildtools::PageTypes types =
        tessera::buildtools::pageTypeDeclarations(descriptions);
    for (const std::string& problem : types.problems) {
        std::fprintf(stderr, "tessera_page_types: %s\n", problem.c_str());
    }
    if (!types.problems.empty()) {
        return 1;
    }
    const std::string temporary = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << types.declarations;
        if (!out.flush()) {
            return fail("cannot write " + temporary);
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        return fail(std::string("cannot write ") + argv[1]);
    }
    return 0;
}
