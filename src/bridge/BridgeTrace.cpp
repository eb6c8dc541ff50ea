#include "bridge/BridgeTrace.h"

#include <nlohmann/json.hpp>

#include "util/Log.h"

namespace tessera {

namespace detail {
BridgeTrace* gActiveBridgeTrace = nullptr;
}

void setBridgeTrace(BridgeTrace* trace) {
    detail::gActiveBridgeTrace = trace;
}

namespace {

std::string jsonText(std::string_view text) {
    // Invalid UTF-8 is replaced rather than thrown: a trace line must never fail.
    return nlohmann::json(std::string(text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string BridgeTrace::describeCommand(const Command& command) {
    return "bridge dispatch " + nlohmann::json(command.toArray())
                                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A view named a and the statement f("x") give: bridge evaluate "a" "f(\"x\")". Quoting both texts
// keeps the boundary between them clear.
std::string BridgeTrace::describeStatement(std::string_view viewName, std::string_view statement) {
    return "bridge evaluate " + jsonText(viewName) + " " + jsonText(statement);
}

void ConsoleBridgeTrace::commandDispatched(const Command& command) {
    consoleLog(describeCommand(command));
}

void ConsoleBridgeTrace::statementEvaluated(std::string_view viewName, std::string_view statement) {
    consoleLog(describeStatement(viewName, statement));
}

void ConsoleBridgeTrace::bridgeScriptInjected(std::string_view viewName, size_t bytes) {
    consoleLog("bridge inject " + jsonText(viewName) + " the bridge script (" +
               std::to_string(bytes) + " bytes)");
}

}  // namespace tessera
