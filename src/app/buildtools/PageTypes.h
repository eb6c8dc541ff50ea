#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessera::buildtools {

// What the page typings are written from, besides the catalog's method tables: one
// description file per plug-in folder (src/plugins/*/PageTypes.json), an object per
// plug-in:
//
//     "uexZip": {
//       "methods": {"zip": ["srcPath", "zippedPath"]},     parameter names in order;
//                                                            "name?" may be left out,
//                                                            "name: number" takes a number
//       "callbacks": {"cbZip": "number"},                   the type of the answer's data,
//                                                            or a whole parameter list
//       "events": {"onData": "opId: number, data: string"}  the event's parameter list
//     }
struct PageTypes {
    // The TypeScript declarations of every object (empty when there are problems).
    std::string declarations;
    // Every method of a table without a description, and every description of an object
    // or method the catalog lacks, one line each.
    std::vector<std::string> problems;
};

PageTypes pageTypeDeclarations(const std::vector<nlohmann::json>& descriptions);

}  // namespace tessera::buildtools
