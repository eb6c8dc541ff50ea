#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessera {

// The named-value probe: the first value found under a name in an XML text, as an
// attribute of that name on any element or as the text of an element of that name,
// whichever comes first in document order; the empty text when the text holds no match
// (or stops being XML before one). "[XMLparser success]" or "[XMLparser failed]" goes to
// the console. It reads widget versions out of config.xml without building a record, and
// the ids out of the platform server's replies.
std::string probeNamedValue(std::string_view xml, const std::string& name);

// The version a config.xml names; no value when the file cannot be read.
std::optional<std::string> probeConfigVersion(const std::string& configPath);

}  // namespace tessera
