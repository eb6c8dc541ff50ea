// Feeds arbitrary bytes to the vCard reader as a contact file from the folder would be,
// and writes back what it read: neither may crash, and a card written is read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plugins/device/VCard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tessera::Result<std::vector<tessera::VCard>> cards = tessera::parseVCards(bytes);
    if (!cards) {
        return 0;
    }
    for (const tessera::VCard& card : cards.value()) {
        for (const tessera::VCardProperty& property : card.properties) {
            (void)property.text();
            (void)property.components();
        }
        tessera::Result<std::vector<tessera::VCard>> again =
            tessera::parseVCards(tessera::writeVCard(card));
        if (!again) {
            std::abort();
        }
    }
    return 0;
}
