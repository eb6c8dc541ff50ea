/*
 * Enciphers and deciphers widget file contents with one shared routine: it XORs the input with a
 * key stream, so a second run with the same key and table restores the input. Encoding adds the
 * marker after the cipher text, unciphered, and decoding looks for it there before it touches the
 * destination.
 */
#include "widget/encrypt.h"

#include <utility>

namespace tessera {

namespace {

// Runs the key schedule from the table, then combines the key stream with the input.
void applyKeyStream(const uint8_t* input, size_t count, uint8_t* output, std::string_view key,
                    const CipherTable& table) {
    // The swaps below reorder the table, so they work on a copy and every call starts from the
    // same permutation.
    CipherTable state = table;
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        // The key must not be empty, as its size is the divisor; both callers check that first.
        j = (j + state[i] + static_cast<uint8_t>(key[i % key.size()])) & 0xFF;
        std::swap(state[i], state[j]);
    }
    j = 0;
    for (size_t n = 0; n < count; ++n) {
        // The first byte uses index 1, and n = 255 wraps to index 0.
        unsigned i = (n + 1) & 0xFF;
        j = (j + state[i]) & 0xFF;
        std::swap(state[i], state[j]);
        output[n] = input[n] ^ state[(state[i] + state[j]) & 0xFF];
    }
}

}  // namespace

bool endsWithEncryptionMarker(std::string_view bytes) {
    return bytes.size() > 16 && bytes.ends_with(kEncryptionMarker);
}

size_t decode_by_userkey(const uint8_t* source, size_t length, uint8_t* destination,
                         std::string_view key, const CipherTable& table) {
    if (length <= 16 || key.empty() ||
        !endsWithEncryptionMarker(
            std::string_view(reinterpret_cast<const char*>(source), length))) {
        return length;
    }
    // A 20-byte source has 3 cipher bytes; a source that is just the marker gives 0.
    size_t cipherLength = length - kEncryptionMarker.size();
    applyKeyStream(source, cipherLength, destination, key, table);
    return cipherLength;
}

std::optional<std::string> encode_by_userkey(std::string_view plain, std::string_view key,
                                             const CipherTable& table) {
    if (key.empty()) {
        return std::nullopt;
    }
    std::string out(plain.size(), '\0');
    applyKeyStream(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(),
                   reinterpret_cast<uint8_t*>(out.data()), key, table);
    out += kEncryptionMarker;
    return out;
}

}  // namespace tessera
