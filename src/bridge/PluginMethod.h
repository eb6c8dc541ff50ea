#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bridge/ArgumentReaders.h"
#include "bridge/Command.h"

namespace tessera {

class EUExBase;

// Marks a row whose method has no behaviour yet: the name keeps its index, and a command
// for it is ignored exactly as a name the plug-in does not know.
struct NotBuiltYet {};
inline constexpr NotBuiltYet kNotBuiltYet{};

// One row of a plug-in's method table: the script name, the index the method has always
// had, the number of arguments it needs, and what runs it. Made by MethodRow<Plugin>
// from a member function, whose parameter types say how each argument is read
// (bridge/ArgumentReaders.h).
struct PluginMethod {
    std::string_view name;
    int index = 0;
    int requiredArguments = 0;
    // Whether the command's arguments can be read by the parameters (a page code that
    // names no value cannot); empty for a method that is not built yet.
    std::function<bool(const Arguments&)> readable;
    // Calls the member function on the plug-in with the command's arguments; empty for a
    // method that is not built yet.
    std::function<void(EUExBase&, const Arguments&)> run;
};

namespace detail {

template <class Parameter>
using ReaderOf = ArgumentReader<std::remove_cvref_t<Parameter>>;

template <class... Parameters>
constexpr int requiredCount() {
    return (0 + ... + (ReaderOf<Parameters>::kRequired ? 1 : 0));
}

// True when no required parameter follows an optional one.
template <class... Parameters>
constexpr bool requiredFirst() {
    bool seenOptional = false;
    bool ordered = true;
    ((ReaderOf<Parameters>::kRequired ? (ordered = ordered && !seenOptional)
                                      : (seenOptional = true)),
     ...);
    return ordered;
}

template <class... Parameters, size_t... I>
bool readableArguments(const Arguments& args, std::index_sequence<I...>) {
    return (true && ... && (!args.has(I) || ReaderOf<Parameters>::readable(args, I)));
}

template <class Plugin, class Member, class... Parameters, size_t... I>
void invokeWithArguments(Plugin& plugin, Member member, const Arguments& args,
                         std::index_sequence<I...>) {
    (plugin.*member)(ReaderOf<Parameters>::read(args, I)...);
}

}  // namespace detail

// A row of the method table of Plugin (a class derived from EUExBase), written as one
// line per method (see MethodTable).
template <class Plugin>
struct MethodRow : PluginMethod {
    template <class... Parameters>
    MethodRow(std::string_view scriptName, int methodIndex, void (Plugin::*member)(Parameters...)) {
        bind<decltype(member), Parameters...>(scriptName, methodIndex, member);
    }

    template <class... Parameters>
    MethodRow(std::string_view scriptName, int methodIndex,
              void (Plugin::*member)(Parameters...) const) {
        bind<decltype(member), Parameters...>(scriptName, methodIndex, member);
    }

    MethodRow(std::string_view scriptName, int methodIndex, NotBuiltYet) {
        name = scriptName;
        index = methodIndex;
    }

  private:
    template <class Member, class... Parameters>
    void bind(std::string_view scriptName, int methodIndex, Member member) {
        static_assert(detail::requiredFirst<Parameters...>(),
                      "required arguments come before the optional ones");
        name = scriptName;
        index = methodIndex;
        requiredArguments = detail::requiredCount<Parameters...>();
        readable = [](const Arguments& args) {
            return detail::readableArguments<Parameters...>(
                args, std::index_sequence_for<Parameters...>{});
        };
        run = [member](EUExBase& plugin, const Arguments& args) {
            detail::invokeWithArguments<Plugin, Member, Parameters...>(
                static_cast<Plugin&>(plugin), member, args,
                std::index_sequence_for<Parameters...>{});
        };
    }
};

// The methods of one plug-in class, made once for the class and shared by every
// instance; the catalog hands it to the bridge script's generator too. A plug-in
// declares it as a static member and defines it with one row per method:
//
//     const MethodTable EUExZip::kMethods = MethodTable::of<EUExZip>({
//         {"zip", 0, &EUExZip::zipWithSrcPath},  // (optional src, optional target)
//         {"unzip", 1, &EUExZip::unzipWithSrcPath},
//     });
class MethodTable {
  public:
    template <class Plugin>
    static MethodTable of(std::initializer_list<MethodRow<Plugin>> rows) {
        static_assert(std::is_base_of_v<EUExBase, Plugin>);
        MethodTable table;
        for (const MethodRow<Plugin>& row : rows) {
            table.add(row);
        }
        return table;
    }

    // The table of a plug-in without methods.
    static const MethodTable& none();

    // The rows in the order the plug-in lists them.
    const std::vector<PluginMethod>& rows() const { return rows_; }
    // Script method name to method index.
    const std::unordered_map<std::string, int>& indexes() const { return indexes_; }
    // The row of a script method name, or nullptr.
    const PluginMethod* find(std::string_view name) const;

  private:
    void add(const PluginMethod& row);

    std::vector<PluginMethod> rows_;
    std::unordered_map<std::string, int> indexes_;
};

}  // namespace tessera
