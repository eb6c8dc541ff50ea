#include "app/buildtools/PageTypes.h"

#include <map>
#include <set>
#include <string_view>

#include "bridge/PluginMethod.h"
#include "plugins/PluginCatalog.h"

namespace tessera::buildtools {

namespace {

using nlohmann::json;

constexpr const char* kPreamble =
    R"(// The plug-in objects of Tessera pages: their methods, the callback properties that
// carry the answers and the event properties the native side calls. Written by the
// build from the plug-in catalog; do not edit.
//
// Set a callback before calling its method:
//     uexDevice.cbGetInfo = function (opId, dataType, data) { ... };
//     uexDevice.getInfo('1');
// Errors of every object arrive at uexTessera.cbError(opId, errorCode, description).

/** A number argument: pages may pass it as a number or as its decimal text. */
type UexNumber = number | string;

/**
 * The answer of a method: the operation id (the first argument of methods that take
 * one, else 0), the data type (0 text, 1 JSON text, 2 integer) and the data.
 */
type UexCallback<T> = ((opId: number, dataType: number, data: T) => void) | null;

/**
 * Called by the native side after each page load in the page of a window's main view:
 * 0 for the main view itself, 1 or 2 when its top or bottom sibling page has loaded.
 * Popover pages never hear it.
 */
declare var uexOnload: ((type: number) => void) | null;
/** Called in the page of a window's main view when its sibling 1 (top) or 2 (bottom) is shown. */
declare var uexOnshow: ((type: number) => void) | null;

/** The bridge's command queue: the command URLs not yet taken by the native side. */
declare var uex: { queue: { commands: string[] } };
)";

std::string typeName(std::string_view object) {
    std::string name(object);
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

// "srcPath", "subject?" or "len: number" as a TypeScript parameter; `optional` when no
// required parameter follows it.
std::string parameter(std::string text, bool mayBeOptional) {
    std::string type = "string";
    if (const size_t colon = text.find(':'); colon != std::string::npos) {
        type = text.substr(colon + 1);
        type.erase(0, type.find_first_not_of(' '));
        text.erase(colon);
        if (type == "number") {
            type = "UexNumber";
        }
    }
    bool optional = false;
    if (!text.empty() && text.back() == '?') {
        text.pop_back();
        optional = mayBeOptional;
    }
    return text + (optional ? "?: " : ": ") + type;
}

std::string parameterList(const json& names) {
    std::string list;
    bool laterRequired = false;
    std::vector<std::string> parameters;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const std::string text = it->get<std::string>();
        const bool optional = text.find('?') != std::string::npos;
        parameters.insert(parameters.begin(), parameter(text, !laterRequired));
        laterRequired = laterRequired || !optional;
    }
    for (const std::string& p : parameters) {
        list += (list.empty() ? "" : ", ") + p;
    }
    return list;
}

// The object `key` of a description, or an empty one.
const json& member(const json& description, const char* key) {
    static const json kNone = json::object();
    auto it = description.find(key);
    return it != description.end() && it->is_object() ? *it : kNone;
}

}  // namespace

PageTypes pageTypeDeclarations(const std::vector<json>& descriptions) {
    PageTypes result;
    std::map<std::string, json> described;
    for (const json& file : descriptions) {
        for (const auto& [object, description] : file.items()) {
            described[object] = description;
        }
    }
    std::string text = kPreamble;
    std::set<std::string> catalogued;
    for (const PluginRow& row : PluginCatalog::instance().rows()) {
        const std::string object(row.name);
        catalogued.insert(object);
        auto found = described.find(object);
        if (found == described.end()) {
            result.problems.push_back(object + ": no description");
            continue;
        }
        const json& description = found->second;
        const json& methods = member(description, "methods");
        std::set<std::string> tableMethods;
        text += "\ninterface " + typeName(object) + " {\n";
        for (const PluginMethod& method : row.methods->rows()) {
            const std::string name(method.name);
            tableMethods.insert(name);
            if (!methods.contains(name)) {
                result.problems.push_back(object + "." + name + ": no description");
                continue;
            }
            text += "    " + name + "(" + parameterList(methods[name]) + "): void;\n";
        }
        for (const auto& [name, unused] : methods.items()) {
            if (!tableMethods.contains(name)) {
                result.problems.push_back(object + "." + name +
                                          ": described, but the method table has no such method");
            }
        }
        for (const auto& [name, type] : member(description, "callbacks").items()) {
            const std::string data = type.get<std::string>();
            if (data.find(':') != std::string::npos) {
                text += "    " + name + ": ((" + data + ") => void) | null;\n";
            } else {
                text += "    " + name + ": UexCallback<" + data + ">;\n";
            }
        }
        for (const auto& [name, parameters] : member(description, "events").items()) {
            text += "    " + name + ": ((" + parameters.get<std::string>() + ") => void) | null;\n";
        }
        text += "}\ndeclare var " + object + ": " + typeName(object) + ";\n";
    }
    for (const auto& [object, unused] : described) {
        if (!catalogued.contains(object)) {
            result.problems.push_back(object + ": described, but the catalog has no such object");
        }
    }
    if (result.problems.empty()) {
        result.declarations = std::move(text);
    }
    return result;
}

}  // namespace tessera::buildtools
