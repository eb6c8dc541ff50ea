#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "widget/ReqData.h"

namespace tessera {

// The config dictionary: "widget" ({"appId", "version", "channelCode"} as present),
// "author" (its attributes and "name"), "license", "icon", "content" (attribute
// dictionaries), and the texts "name", "description", "obfuscation", "logServerIp",
// "updateUrl", "showMySpace", "orientation". The manager adds "widgetPath", "tesseraId"
// and "wgtType" before building a record.
using ConfigDict = nlohmann::json;

// Reads a widget's config.xml into the config dictionary.
class AllConfigParser {
  public:
    // The source is a file path, an http:// address (fetched) or the bytes themselves.
    // No value when the source cannot be read. A document that is not well-formed (or
    // is refused) gives what was read before the fault.
    static std::optional<ConfigDict> initwithReqData(const ReqData& source);

    // The same for bytes already at hand.
    static ConfigDict parseBytes(std::string_view bytes);
};

}  // namespace tessera
