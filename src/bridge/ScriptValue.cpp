/*
 * Writes native values as script literals and joins them into one guarded call, which does nothing
 * while the page has left the function null.
 */
#include "bridge/ScriptValue.h"

#include "util/Format.h"
#include "util/TextCoding.h"

namespace tessera {

ScriptValue::ScriptValue(std::string_view text) : text_("'" + escapeScriptString(text) + "'") {}

ScriptValue::ScriptValue(const std::optional<std::string>& text)
    : text_(text ? "'" + escapeScriptString(*text) + "'" : std::string("'(null)'")) {}

ScriptValue ScriptValue::sixDecimals(double value) {
    // The Written tag keeps the number bare; the text constructor would put it between quotes.
    return ScriptValue(Written{}, format("%f", static_cast<float>(value)));
}

std::string guardedCall(std::string_view name, std::initializer_list<ScriptValue> values,
                        CallEnd end, NullTest test) {
    std::string statement;
    // The name appears twice, and the fixed text takes at most 3 + 9 + 1 + 3 = 16 characters;
    // values may still grow the string.
    statement.reserve(2 * name.size() + 16);
    statement.append("if(")
        .append(name)
        .append(test == NullTest::Spaced ? " !=null){" : "!=null){")
        .append(name)
        .append("(");
    bool first = true;
    for (const ScriptValue& value : values) {
        if (!first) {
            statement.push_back(',');
        }
        first = false;
        statement.append(value.written());
    }
    statement.append(end == CallEnd::Semicolon ? ");}" : ")}");
    return statement;
}

}  // namespace tessera
