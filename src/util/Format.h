#pragma once

#include <charconv>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace tessera {

namespace detail {

template <typename T>
void appendArgument(std::string& out, char conversion, const T& value) {
    using V = std::decay_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        out += value ? "1" : "0";
    } else if constexpr (std::is_integral_v<V>) {
        out += std::to_string(value);
    } else if constexpr (std::is_floating_point_v<V>) {
        // Numbers go into statements pages run, so they are written the same way whatever
        // the user's locale (C's printf would write a decimal comma under many locales and
        // split one argument in two). %f has six decimals, %g six significant digits.
        char buffer[512];
        auto format = conversion == 'f' ? std::chars_format::fixed : std::chars_format::general;
        auto [end, error] =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), format, 6);
        if (error == std::errc()) {
            out.append(buffer, end);
        }
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        out += std::string_view(value);
    } else {
        std::ostringstream stream;
        stream.imbue(std::locale::classic());
        stream << value;
        out += stream.str();
    }
}

inline void formatInto(std::string& out, std::string_view format) {
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
        }
        out += format[i];
    }
}

template <typename First, typename... Rest>
void formatInto(std::string& out, std::string_view format, const First& first,
                const Rest&... rest) {
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        char next = format[i + 1];
        if (next == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Skip length modifiers such as the l of %ld.
        size_t j = i + 1;
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h' || format[j] == 'z')) {
            ++j;
        }
        if (j >= format.size()) {
            out += format.substr(i);
            return;
        }
        appendArgument(out, format[j], first);
        formatInto(out, format.substr(j + 1), rest...);
        return;
    }
}

}  // namespace detail

// Formats in the style of the console logger the system's messages are written for:
// every directive ("%@" for texts and objects, "%d", "%ld", "%u", "%f", "%s") takes the
// next argument in order and writes it in its natural form; "%%" is a percent sign.
// Keeping the original format texts verbatim keeps every statement and message exact.
template <typename... Args>
std::string format(std::string_view format, const Args&... args) {
    std::string out;
    out.reserve(format.size() + 16 * sizeof...(Args));
    detail::formatInto(out, format, args...);
    return out;
}

}  // namespace tessera
