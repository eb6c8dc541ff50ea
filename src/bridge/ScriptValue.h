#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tessera {

// One argument of a call the native side makes in a page: an integer, written in decimal,
// or a text, written between single quotes and escaped as a script string literal (a
// missing text is the six characters (null), as every callback writes it).
class ScriptValue {
  public:
    ScriptValue(int value) : text_(std::to_string(value)) {}                       // NOLINT
    ScriptValue(long value) : text_(std::to_string(value)) {}                      // NOLINT
    ScriptValue(long long value) : text_(std::to_string(value)) {}                 // NOLINT
    ScriptValue(std::string_view text);                                            // NOLINT
    ScriptValue(const char* text) : ScriptValue(std::string_view(text)) {}         // NOLINT
    ScriptValue(const std::string& text) : ScriptValue(std::string_view(text)) {}  // NOLINT
    ScriptValue(const std::optional<std::string>& text);                           // NOLINT

    // A measurement as the streaming events write it: passed through single precision
    // and written with six decimals, whatever the user's locale ("39.904202").
    static ScriptValue sixDecimals(double value);

    // The value as it stands in the statement.
    const std::string& written() const { return text_; }

  private:
    struct Written {};
    ScriptValue(Written, std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// The statement that calls the page function `name` with the values when the page has
// set it: "if(name!=null){name(v1,v2)}". Replies to a call end the call with ";"
// ("...(v1,v2);}"), events do not; both forms are the pages' own.
enum class CallEnd { Bare, Semicolon };
// The sensor events of the pages put a blank before the test: "if(name !=null){...}".
enum class NullTest { Tight, Spaced };
std::string guardedCall(std::string_view name, std::initializer_list<ScriptValue> values,
                        CallEnd end = CallEnd::Bare, NullTest test = NullTest::Tight);

}  // namespace tessera
