// Feeds arbitrary bytes to the reader of Nominatim's reverse replies, as the geocoding
// server (any server the settings name) would send them: nothing may crash, and an address
// read holds only UTF-8 parts taken from the reply, so none is longer than the reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugins/device/ReverseGeocoder.h"
#include "util/TextCoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::optional<tessera::PostalAddress> address = tessera::readNominatimReply(body);
    if (!address) {
        return 0;
    }
    size_t total = 0;
    for (const std::string* part :
         {&address->country, &address->region, &address->locality, &address->subLocality,
          &address->thoroughfare, &address->houseNumber}) {
        if (part->size() > body.size() || !tessera::isValidUtf8(*part)) {
            std::abort();
        }
        total += part->size();
    }
    // Four blanks between the five places; the house number joins its street.
    if (address->text().size() != total + 4) {
        std::abort();
    }
    return 0;
}
