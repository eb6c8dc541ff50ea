// Feeds arbitrary bytes to the IM client's incoming stream parser, cut into reads at
// places the input chooses, and reads every stanza that comes out as the client would.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "plugins/im/SIxmlParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte chooses the read size, so stanzas are split at every kind of place.
    size_t step = 1 + data[0] % 64;
    std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    tessera::SIxmlParser parser;
    std::vector<tessera::SIxmlParser::Event> events;
    for (size_t at = 0; at < stream.size(); at += step) {
        if (!parser.GetArrayByPaserXML(stream.substr(at, step), events)) {
            break;
        }
    }
    for (const auto& event : events) {
        (void)tessera::SIxmlParser::readStanza(event.element, "localhost");
    }
    return 0;
}
