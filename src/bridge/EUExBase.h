#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/NumberText.h"

namespace tessera {

class EBrowserView;

// The ordered strings of one command URL: scheme, object name, method name, arguments.
using CommandArray = std::vector<std::string>;

// The arguments of one command (elements 3 and on of its array), read by position.
// Reading past the end gives no value; nothing ever reads outside the array.
class Arguments {
  public:
    explicit Arguments(const CommandArray& command, size_t first = 3)
        : command_(command), first_(first) {}

    size_t size() const { return command_.size() > first_ ? command_.size() - first_ : 0; }
    bool has(size_t i) const { return i < size(); }
    // The argument at i; callers check has(i) or rely on the method's declared arity.
    const std::string& operator[](size_t i) const { return command_[first_ + i]; }
    std::optional<std::string> optional(size_t i) const {
        return has(i) ? std::optional<std::string>(command_[first_ + i]) : std::nullopt;
    }
    // The argument read as an integer by intValue (so "", "abc" and "-" are 0); the
    // fallback when the command has no such argument.
    int integer(size_t i, int fallback = 0) const;
    // The argument read by doubleValue; the fallback when there is no such argument.
    double number(size_t i, double fallback = 0) const;
    // The argument split on "," (empty pieces kept; "" gives one empty item); an empty
    // list when there is no such argument.
    std::vector<std::string> list(size_t i) const;

  private:
    const CommandArray& command_;
    size_t first_;
};

// One row of a plug-in's method table: the script name, the method's index and how
// many arguments the method needs at least. A command with fewer arguments does not
// run the method (one console line names it); methods whose missing arguments have a
// defined meaning declare fewer and read the rest with Arguments::optional.
struct MethodEntry {
    std::string_view name;
    int index;
    int requiredArguments;
};

// Base of every plug-in object that pages can call.
class EUExBase {
  public:
    explicit EUExBase(EBrowserView& view);  // initWithBrwView:
    virtual ~EUExBase();
    EUExBase(const EUExBase&) = delete;
    EUExBase& operator=(const EUExBase&) = delete;

    // The dispatch every plug-in shares: look the method name (element 2) up in
    // methodDict, ignore unknown names, check the arguments the method needs and call it
    // by its index with elements 3, 4, ... as arguments.
    void doAction(const CommandArray& command);

    // Releases what the current document opened (files, sockets, players, dialogs).
    virtual void clean() {}

    // The page path resolved to a file-system path or URL text; no value when the text
    // does not decode.
    std::optional<std::string> absPath(const std::string& path) const;
    // absPath for plug-ins that work on files: no value unless the result is an absolute
    // file-system path (a web address or a text that stayed relative names no file).
    std::optional<std::string> absFilePath(const std::string& path) const;

    // "if(%@!=null){%@(%d,%d,%d);}"
    void jsSuccessWithName(std::string_view name, int opId, int dataType, int intData);
    // "if(%@!=null){%@(%d,%d,'%@');}"; a missing text is written as (null).
    void jsSuccessWithName(std::string_view name, int opId, int dataType,
                           const std::optional<std::string>& strData);
    // "if(uexTessera.cbError!=null){uexTessera.cbError(%d,%d,'%@');}"
    void jsFailedWithOpId(int opId, int errorCode, std::string_view errorDes);

    // The plug-in's type code, read by the registry's dispatch.
    int mType = 0;
    // The view the plug-in belongs to (non-owning: the view owns the registry).
    EBrowserView* meBrwView;
    // Script method name to method index.
    std::unordered_map<std::string, int> methodDict;

  protected:
    void registerMethods(std::initializer_list<MethodEntry> methods);
    // Runs the method with the given index; the arguments hold at least as many
    // elements as its table row requires.
    virtual void callMethod(int index, const Arguments& args) = 0;
    // Evaluates a statement in the plug-in's view, in order, without waiting.
    void evaluate(const std::string& statement) const;

  private:
    std::unordered_map<int, int> requiredArguments_;
};

}  // namespace tessera
