#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "bridge/Command.h"
#include "bridge/Replies.h"
#include "util/NumberText.h"

namespace tessera {

// An argument that may be missing, where an empty text counts as missing too: the form
// for arguments whose error is given for "missing or empty". Present, it holds the value
// read from a non-empty text.
template <class T>
struct Filled : std::optional<T> {
    using std::optional<T>::optional;
    Filled(std::optional<T> value) : std::optional<T>(std::move(value)) {}  // NOLINT
};

// A required argument whose empty text means no value, kept apart from 0: the form for an
// argument that must be there and where "" has a meaning of its own (an empty height: the
// page's height). Not empty, it holds what std::optional<T> reads (for an enum: no value
// for a code that names none).
template <class T>
struct OrBlank : std::optional<T> {
    using std::optional<T>::optional;
    OrBlank(std::optional<T> value) : std::optional<T>(std::move(value)) {}  // NOLINT
};

// How one of the page's integer codes (a transition, a flag set, a kind) reads into a
// value of the enum E. Specialise it next to the enum:
//
//     template <>
//     struct PageEnum<SiblingSide> {
//         static std::optional<SiblingSide> fromInteger(int code);
//     };
//
// A required parameter of type E is read with fromInteger; a command whose code gives no
// value runs nothing (one console line). std::optional<E> receives no value both for a
// missing argument and for a code that gives none, so the method answers either.
template <class E>
struct PageEnum;

// How a parameter of a plug-in method reads its argument, by the parameter's type:
//
//   std::string                   a required text, as the page sent it
//   std::optional<std::string>    a text that may be missing
//   Filled<std::string>           a text that may be missing or empty
//   int, double                   a required number, read like C's atoi/atof ("", "x": 0)
//   std::optional<int>, <double>  a number that may be missing ("" is present and 0)
//   Filled<int>, Filled<double>   a number that may be missing or empty ("" is missing)
//   OpId, std::optional<OpId>     the page's operation id, read like an integer
//   OrBlank<int>, OrBlank<E>      a required number or code; "" is no value (not 0)
//   KeyedOpId, std::optional<KeyedOpId>  an operation id that names a kept object
//   std::vector<std::string>      a required list, split on "," ("" gives one empty item)
//   std::optional<std::vector<std::string>>   a list that may be missing
//   an enum with a PageEnum       a required code; std::optional<E> one that may be missing
//
// Parameters are taken by value or by const reference. Required parameters come first: a
// command with fewer arguments than the required ones never runs the method. The rule for
// choosing: an argument whose absence has an answer of its own (an error code, a default)
// is optional; the method gives that answer.
template <class Parameter>
struct ArgumentReader;

// Every reader says whether it needs the argument (kRequired), whether the argument can
// be read (only a page code that names no value cannot), and reads it.
template <class T>
struct AlwaysReadable {
    static bool readable(const Arguments&, size_t) { return true; }
};

template <>
struct ArgumentReader<std::string> : AlwaysReadable<std::string> {
    static constexpr bool kRequired = true;
    static const std::string& read(const Arguments& args, size_t i) { return args[i]; }
};

template <>
struct ArgumentReader<int> : AlwaysReadable<int> {
    static constexpr bool kRequired = true;
    static int read(const Arguments& args, size_t i) { return intValue(args[i]); }
};

template <>
struct ArgumentReader<double> : AlwaysReadable<double> {
    static constexpr bool kRequired = true;
    static double read(const Arguments& args, size_t i) { return doubleValue(args[i]); }
};

template <>
struct ArgumentReader<OpId> : AlwaysReadable<OpId> {
    static constexpr bool kRequired = true;
    static OpId read(const Arguments& args, size_t i) { return OpId::fromText(args[i]); }
};

// An operation id that names an object a plug-in keeps for the page (a file, a request, a
// socket): the text exactly as the page wrote it is the object's key, so "7" and "07" are
// two objects, while callbacks carry its integer value, so both answer as 7.
struct KeyedOpId {
    std::string key;
    OpId id;
};

template <>
struct ArgumentReader<KeyedOpId> : AlwaysReadable<KeyedOpId> {
    static constexpr bool kRequired = true;
    static KeyedOpId read(const Arguments& args, size_t i) {
        return {args[i], OpId::fromText(args[i])};
    }
};

template <>
struct ArgumentReader<std::vector<std::string>> : AlwaysReadable<std::vector<std::string>> {
    static constexpr bool kRequired = true;
    static std::vector<std::string> read(const Arguments& args, size_t i) { return args.list(i); }
};

template <class E>
requires std::is_enum_v<E>
struct ArgumentReader<E> {
    static constexpr bool kRequired = true;
    static bool readable(const Arguments& args, size_t i) {
        return PageEnum<E>::fromInteger(intValue(args[i])).has_value();
    }
    static E read(const Arguments& args, size_t i) {
        return *PageEnum<E>::fromInteger(intValue(args[i]));
    }
};

// Any reader made optional: a missing argument, or a page code that names no value, is
// no value.
template <class T>
struct ArgumentReader<std::optional<T>> : AlwaysReadable<std::optional<T>> {
    static constexpr bool kRequired = false;
    static std::optional<T> read(const Arguments& args, size_t i) {
        if (!args.has(i) || !ArgumentReader<T>::readable(args, i)) {
            return std::nullopt;
        }
        return ArgumentReader<T>::read(args, i);
    }
};

template <class T>
struct ArgumentReader<Filled<T>> : AlwaysReadable<Filled<T>> {
    static constexpr bool kRequired = false;
    static Filled<T> read(const Arguments& args, size_t i) {
        if (!args.has(i) || args[i].empty()) {
            return Filled<T>();
        }
        return ArgumentReader<std::optional<T>>::read(args, i);
    }
};

template <class T>
struct ArgumentReader<OrBlank<T>> : AlwaysReadable<OrBlank<T>> {
    static constexpr bool kRequired = true;
    static OrBlank<T> read(const Arguments& args, size_t i) {
        if (args[i].empty()) {
            return OrBlank<T>();
        }
        return ArgumentReader<std::optional<T>>::read(args, i);
    }
};

}  // namespace tessera
