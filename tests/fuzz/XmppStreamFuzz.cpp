// Feeds arbitrary bytes to the IM client's incoming stream parser, cut into reads at
// places the input chooses, and reads every stanza that comes out as the client would.
// The second byte makes the stanza limits small (or leaves them as they ship), so the
// fuzzer reaches the depth and text limits with short inputs.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "plugins/im/SIxmlParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first byte chooses the read size, so stanzas are split at every kind of place.
    size_t step = 1 + data[0] % 64;
    bool shipped = data[1] & 0x80;
    size_t maxBytes = shipped ? tessera::SIxmlParser::kMaxStanzaBytes : 16 + (data[1] & 0x3f) * 8;
    size_t maxDepth = shipped ? tessera::SIxmlParser::kMaxStanzaDepth : 1 + (data[1] & 0x07);
    std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);
    tessera::SIxmlParser parser(maxBytes, maxDepth);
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
