/*
 * Runs a page's command on a plug-in and sends the plug-in's answers back as script. For a
 * command, doAction asks methodFor for the matching row, found by name to index and then index to
 * row, and calls its run function. Each reply builds one guarded callback statement, logs it and
 * passes it to evaluate, which hands it to the plug-in's page.
 */
#include "bridge/EUExBase.h"

#include <glib.h>

#include "util/Format.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

EUExBase::EUExBase(PageChannel& page) : page_(&page) {}

EUExBase::~EUExBase() = default;

// Indexes must be unique within a plug-in: a second row with index 0 replaces the first, and both
// names then run the later method.
void EUExBase::addMethod(const PluginMethod& row) {
    methodDict[std::string(row.name)] = row.index;
    methods_[row.index] = row;
}

const PluginMethod* EUExBase::methodFor(const Command& command) const {
    auto named = methodDict.find(command.method);
    if (named == methodDict.end()) {
        return nullptr;
    }
    auto row = methods_.find(named->second);
    if (row == methods_.end() || !row->second.run) {
        return nullptr;
    }
    const PluginMethod& method = row->second;
    // Only a shortfall stops the call: with two required, one argument is refused, while three are
    // all passed on.
    if (command.arguments.size() < static_cast<size_t>(method.requiredArguments)) {
        // A method never runs with arguments missing; the page hears nothing, the
        // developer reads why here. Argument values are not logged: they may be secret.
        consoleLog(format("%@.%@ needs %d arguments but the command has %d; it is not run",
                          command.object, command.method, method.requiredArguments,
                          command.arguments.size()));
        return nullptr;
    }
    return &method;
}

void EUExBase::doAction(const Command& command) {
    if (const PluginMethod* method = methodFor(command)) {
        method->run(*this, command.arguments);
    }
}

void EUExBase::evaluate(const std::string& statement) const {
    page_->evaluateScript(statement);
}

void EUExBase::jsSuccessWithName(std::string_view name, OpId opId, DataType dataType, int intData) {
    std::string statement = format("if(%@!=null){%@(%d,%d,%d);}", name, name, opId.value(),
                                   static_cast<int>(dataType), intData);
    RHNSLog("jsSuccessStr=%@", statement);
    evaluate(statement);
}

void EUExBase::jsSuccessWithName(std::string_view name, OpId opId, DataType dataType,
                                 const std::optional<std::string>& strData) {
    // The page receives a missing text as the string '(null)', not as a script null; an empty text
    // stays ''.
    std::string text = strData ? escapeScriptString(*strData) : std::string("(null)");
    std::string statement = format("if(%@!=null){%@(%d,%d,'%@');}", name, name, opId.value(),
                                   static_cast<int>(dataType), text);
    RHNSLog("jsSuccessStr=%@", statement);
    evaluate(statement);
}

void EUExBase::jsFailedWithOpId(OpId opId, int errorCode, std::string_view errorDes) {
    // Decoding must come before escaping: %27 becomes a quote, which would end the script literal
    // if it appeared after the escaping.
    std::optional<std::string> decoded = percentDecodeUtf8(errorDes);
    std::string text = decoded ? escapeScriptString(*decoded) : std::string("(null)");
    std::string statement = format("if(uexTessera.cbError!=null){uexTessera.cbError(%d,%d,'%@');}",
                                   opId.value(), errorCode, text);
    RHNSLog("jsFailedStr=%@", statement);
    evaluate(statement);
}

}  // namespace tessera
