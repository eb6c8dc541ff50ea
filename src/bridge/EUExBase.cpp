#include "bridge/EUExBase.h"

#include <glib.h>

#include "util/Format.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

EUExBase::EUExBase(PageChannel& page, const MethodTable& methods)
    : methodDict(methods.indexes()), page_(&page), methods_(&methods) {}

EUExBase::~EUExBase() = default;

const PluginMethod* EUExBase::methodFor(const Command& command) const {
    const PluginMethod* method = methods_->find(command.method);
    if (!method || !method->run) {
        return nullptr;
    }
    // A method never runs with arguments missing or unreadable; the page hears nothing,
    // the developer reads why here. Argument values are not logged: they may be secret.
    if (command.arguments.size() < static_cast<size_t>(method->requiredArguments)) {
        consoleLog(format("%@.%@ needs %d arguments but the command has %d; it is not run",
                          command.object, command.method, method->requiredArguments,
                          command.arguments.size()));
        return nullptr;
    }
    if (!method->readable(command.arguments)) {
        consoleLog(format("%@.%@ was given a code it does not know; it is not run", command.object,
                          command.method));
        return nullptr;
    }
    return method;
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
    std::string statement =
        guardedCall(name, {opId.value(), static_cast<int>(dataType), intData}, CallEnd::Semicolon);
    RHNSLog("jsSuccessStr=%@", statement);
    evaluate(statement);
}

void EUExBase::jsSuccessWithName(std::string_view name, OpId opId, DataType dataType,
                                 const std::optional<std::string>& strData) {
    std::string statement =
        guardedCall(name, {opId.value(), static_cast<int>(dataType), strData}, CallEnd::Semicolon);
    RHNSLog("jsSuccessStr=%@", statement);
    evaluate(statement);
}

void EUExBase::jsFailedWithOpId(OpId opId, const Fault& fault) {
    std::string statement = guardedCall(
        "uexTessera.cbError", {opId.value(), fault.code(), percentDecodeUtf8(fault.message())},
        CallEnd::Semicolon);
    RHNSLog("jsFailedStr=%@", statement);
    evaluate(statement);
}

void EUExBase::fireEvent(std::string_view name, std::initializer_list<ScriptValue> values,
                         NullTest test) {
    evaluate(guardedCall(name, values, CallEnd::Bare, test));
}

}  // namespace tessera
