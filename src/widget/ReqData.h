#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tessera {

// Bytes handed over as they are (a reply body, a file already read).
struct ReqBytes {
    std::string bytes;
};

// What the XML readers accept: a text (a file path, or an http:// address where a
// reader fetches addresses) or a byte buffer.
using ReqData = std::variant<std::string, ReqBytes>;

// Percent-encodes a URL query value as UTF-8: letters, digits, "-", ".", "_", "~" and
// "*" stay, every other byte becomes %XX with upper-case digits. The platform server's
// requests and the update check send their values this way.
std::string encodeQueryValue(std::string_view value);

// Reads a whole regular file (never a device or FIFO, and never more than its size when
// opened); no value when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

// Fetches an http:// address with a plain GET and returns the body of a successful
// reply; no value for other addresses, failures and error statuses.
std::optional<std::string> fetchHttpBody(const std::string& address);

}  // namespace tessera
