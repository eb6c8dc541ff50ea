#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// The scheme of every command URL a page sends.
inline constexpr std::string_view kCommandScheme = "uex";

// The arguments of one command, in the order the page sent them, each percent-decoded as
// UTF-8. Reading past the end gives no value; nothing ever reads outside the list.
class Arguments {
  public:
    Arguments() = default;
    explicit Arguments(std::vector<std::string> values) : values_(std::move(values)) {}
    Arguments(std::initializer_list<std::string> values) : values_(values) {}

    size_t size() const { return values_.size(); }
    bool has(size_t i) const { return i < values_.size(); }
    // The argument at i; callers check has(i) or rely on the method's declared arity.
    const std::string& operator[](size_t i) const { return values_[i]; }
    std::optional<std::string> optional(size_t i) const {
        return has(i) ? std::optional<std::string>(values_[i]) : std::nullopt;
    }
    // The argument read as an integer by intValue (so "", "abc" and "-" are 0); the
    // fallback when the command has no such argument.
    int integer(size_t i, int fallback = 0) const;
    // The argument read by doubleValue; the fallback when there is no such argument.
    double number(size_t i, double fallback = 0) const;
    // The argument split on "," (empty pieces kept; "" gives one empty item); an empty
    // list when there is no such argument.
    std::vector<std::string> list(size_t i) const;

    const std::vector<std::string>& values() const { return values_; }
    bool operator==(const Arguments&) const = default;

  private:
    std::vector<std::string> values_;
};

// One command a page sent: the script name of the plug-in object, the script name of the
// method and the arguments. It is read once from the command URL at the edge of the bridge
// (CommandUrl::parse); nothing behind the edge looks at the URL again.
struct Command {
    std::string object;
    std::string method;
    Arguments arguments;

    // "object.method", for messages. The arguments are left out: they may carry secrets.
    std::string name() const { return object + "." + method; }
    // The command as the ordered list of texts the bridge has always spoken of: scheme,
    // object, method, arguments (the trace writes it in this form).
    std::vector<std::string> toArray() const;

    bool operator==(const Command&) const = default;
};

// A text taken from a page (a navigation's address or an entry of the page's command
// queue), read as a command URL.
//
// The URL is split exactly as BUtility::convertToArray splits it: the scheme, every
// "."-separated component of the host, then the "&"-separated query, each piece
// percent-decoded as UTF-8. The first host component names the object, the second the
// method; everything after (further host components, then the query) are the arguments,
// so "uex://uexA.b.c?1" is method b of uexA with the arguments "c" and "1".
struct CommandUrl {
    enum class Kind {
        // A command with an object and a method.
        Command,
        // Another scheme, or no URL at all.
        NotACommand,
        // A command URL without both an object and a method ("uex://uexWindow?x").
        Incomplete,
        // A command URL whose arguments are not UTF-8 text once decoded.
        Undecodable,
    };

    static CommandUrl parse(std::string_view url);

    Kind kind = Kind::NotACommand;
    // The command, when kind is Command.
    Command command;
    // The host of a command URL as written ("uexA.b"), for messages about a command that
    // is dropped; empty for texts that are no command URL.
    std::string writtenName;
};

}  // namespace tessera
