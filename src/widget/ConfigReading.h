#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "widget/AllConfigParser.h"

namespace tessera {

// A config.xml read for tools that check a widget before it ships: the config dictionary
// and, for a document that is not well-formed (or is refused), why. Unlike the running
// system's reader it writes no console lines.
struct ConfigReading {
    ConfigDict dictionary;
    std::optional<std::string> fault;
};
ConfigReading readConfigDocument(std::string_view bytes);

}  // namespace tessera
