#include "bridge/EUExBase.h"

#include <glib.h>

#include "browser/EBrowserView.h"
#include "util/Format.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

// --- Arguments ------------------------------------------------------------------------

int Arguments::integer(size_t i, int fallback) const {
    return has(i) ? intValue((*this)[i]) : fallback;
}

double Arguments::number(size_t i, double fallback) const {
    return has(i) ? doubleValue((*this)[i]) : fallback;
}

std::vector<std::string> Arguments::list(size_t i) const {
    std::vector<std::string> items;
    if (!has(i)) {
        return items;
    }
    std::string_view text = (*this)[i];
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            items.emplace_back(text.substr(start));
            return items;
        }
        items.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

// --- EUExBase -------------------------------------------------------------------------

EUExBase::EUExBase(EBrowserView& view) : meBrwView(&view) {}

EUExBase::~EUExBase() = default;

void EUExBase::registerMethods(std::initializer_list<MethodEntry> methods) {
    for (const MethodEntry& entry : methods) {
        methodDict[std::string(entry.name)] = entry.index;
        requiredArguments_[entry.index] = entry.requiredArguments;
    }
}

void EUExBase::doAction(const CommandArray& command) {
    if (command.size() < 3) {
        return;
    }
    auto method = methodDict.find(command[2]);
    if (method == methodDict.end()) {
        return;
    }
    Arguments args(command);
    auto required = requiredArguments_.find(method->second);
    if (required != requiredArguments_.end() && required->second > 0 &&
        args.size() < static_cast<size_t>(required->second)) {
        // A method never runs with arguments missing; the page hears nothing, the
        // developer reads why here. Argument values are not logged: they may be secret.
        consoleLog(format("%@.%@ needs %d arguments but the command has %d; it is not run",
                          command[1], command[2], required->second, args.size()));
        return;
    }
    callMethod(method->second, args);
}

void EUExBase::evaluate(const std::string& statement) const {
    if (meBrwView) {
        meBrwView->evaluateScript(statement);
    }
}

void EUExBase::jsSuccessWithName(std::string_view name, int opId, int dataType, int intData) {
    std::string statement =
        format("if(%@!=null){%@(%d,%d,%d);}", name, name, opId, dataType, intData);
    RHNSLog("jsSuccessStr=%@", statement);
    evaluate(statement);
}

void EUExBase::jsSuccessWithName(std::string_view name, int opId, int dataType,
                                 const std::optional<std::string>& strData) {
    std::string text = strData ? escapeScriptString(*strData) : std::string("(null)");
    std::string statement =
        format("if(%@!=null){%@(%d,%d,'%@');}", name, name, opId, dataType, text);
    RHNSLog("jsSuccessStr=%@", statement);
    evaluate(statement);
}

void EUExBase::jsFailedWithOpId(int opId, int errorCode, std::string_view errorDes) {
    std::optional<std::string> decoded = percentDecodeUtf8(errorDes);
    std::string text = decoded ? escapeScriptString(*decoded) : std::string("(null)");
    std::string statement = format("if(uexTessera.cbError!=null){uexTessera.cbError(%d,%d,'%@');}",
                                   opId, errorCode, text);
    RHNSLog("jsFailedStr=%@", statement);
    evaluate(statement);
}

}  // namespace tessera
