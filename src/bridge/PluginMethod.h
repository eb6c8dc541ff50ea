#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "bridge/Command.h"

namespace tessera {

class EUExBase;

// How a parameter of a plug-in method reads its argument, by the parameter's type:
//   std::string                 a required argument, as the page sent it;
//   std::vector<std::string>    a required argument split on "," (Arguments::list);
//   std::optional<std::string>  an argument that may be missing: the method gives the
//                               answer a missing argument has (an error, a default).
// Parameters may be taken by value or by const reference. Required parameters come
// first; a command with fewer arguments than the required ones never runs the method.
template <class Parameter>
struct ArgumentReader;

template <>
struct ArgumentReader<std::string> {
    static constexpr bool kRequired = true;
    static const std::string& read(const Arguments& args, size_t i) { return args[i]; }
};

template <>
struct ArgumentReader<std::vector<std::string>> {
    static constexpr bool kRequired = true;
    static std::vector<std::string> read(const Arguments& args, size_t i) { return args.list(i); }
};

template <>
struct ArgumentReader<std::optional<std::string>> {
    static constexpr bool kRequired = false;
    static std::optional<std::string> read(const Arguments& args, size_t i) {
        return args.optional(i);
    }
};

// Marks a row whose method has no behaviour yet: the name keeps its index, and a command
// for it is ignored exactly as a name the plug-in does not know.
struct NotBuiltYet {};
inline constexpr NotBuiltYet kNotBuiltYet{};

// One row of a plug-in's method table: the script name, the index the method has always
// had, the number of arguments it needs, and what runs it. Made by MethodRow<Plugin>
// from a member function, whose signature says which arguments are needed.
struct PluginMethod {
    std::string_view name;
    int index = 0;
    int requiredArguments = 0;
    // Calls the member function on the plug-in with the command's arguments; empty for a
    // method that is not built yet.
    std::function<void(EUExBase&, const Arguments&)> run;
};

namespace detail {

template <class... Parameters>
constexpr int requiredCount() {
    return (0 + ... + (ArgumentReader<std::remove_cvref_t<Parameters>>::kRequired ? 1 : 0));
}

// True when no required parameter follows an optional one.
template <class... Parameters>
constexpr bool requiredFirst() {
    bool seenOptional = false;
    bool ordered = true;
    ((ArgumentReader<std::remove_cvref_t<Parameters>>::kRequired
          ? (ordered = ordered && !seenOptional)
          : (seenOptional = true)),
     ...);
    return ordered;
}

template <class Plugin, class Member, class... Parameters, size_t... I>
void invokeWithArguments(Plugin& plugin, Member member, const Arguments& args,
                         std::index_sequence<I...>) {
    (plugin.*member)(ArgumentReader<std::remove_cvref_t<Parameters>>::read(args, I)...);
}

}  // namespace detail

// A row of the method table of Plugin (a class derived from EUExBase). Written in the
// plug-in's constructor as one line per method:
//
//     declareMethods<EUExZip>({
//         {"zip", 0, &EUExZip::zipWithSrcPath},
//         {"unzip", 1, &EUExZip::unzipWithSrcPath},
//     });
//
// with void zipWithSrcPath(std::optional<std::string>, std::optional<std::string>): both
// arguments may be missing, so a bare "uex://uexZip.zip" runs it.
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
        run = [member](EUExBase& plugin, const Arguments& args) {
            detail::invokeWithArguments<Plugin, Member, Parameters...>(
                static_cast<Plugin&>(plugin), member, args,
                std::index_sequence_for<Parameters...>{});
        };
    }
};

}  // namespace tessera
