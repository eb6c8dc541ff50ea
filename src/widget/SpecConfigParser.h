#pragma once

#include <optional>
#include <string>

#include "widget/ReqData.h"

namespace tessera {

// The named-value probe: the first value found under a name in an XML text, as an
// attribute of that name on any element or as the text of an element of that name,
// whichever comes first in document order. It reads widget versions out of config.xml
// without building a record, and the ids out of the platform server's replies.
//
// The platform server's request runner (registration and start reports) builds on this
// class; its requests and replies are added with that work.
class SpecConfigParser {
  public:
    // Probes the source for the name. Type 1 reads a text as a file path and a byte
    // buffer as it is; type 0 reads only a byte buffer (a server reply). Returns the
    // value found, the empty text when the source was read but holds no match, or no
    // value when the name is absent; a source that cannot be read leaves the object's
    // current result (none for a new object).
    std::optional<std::string> initwithReqData(const ReqData& source,
                                               const std::optional<std::string>& name, int type);

    std::optional<std::string> parameter;
    std::optional<std::string> queryResult;
};

}  // namespace tessera
