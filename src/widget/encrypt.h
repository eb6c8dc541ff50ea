#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/Settings.h"

namespace tessera {

// The file cipher of encrypted widget files: the RC4 key schedule and key stream, with
// the state starting from a configured permutation instead of the identity. Files end
// with the 17-byte marker below.
inline constexpr std::string_view kEncryptionMarker = "KESTRA Safe Guard";

// True when the bytes are longer than 16 and end with the marker.
bool endsWithEncryptionMarker(std::string_view bytes);

// Deciphers the first length - 17 bytes of source into destination (length bytes, set
// to zero by the caller) and returns length - 17; returns length, leaving destination
// untouched, when length is 16 or less, the source does not end with the marker, or the
// key is empty.
size_t decode_by_userkey(const uint8_t* source, size_t length, uint8_t* destination,
                         std::string_view key, const CipherTable& table);

// Enciphers a plain text and appends the marker: the format decode_by_userkey reads. No
// value for an empty key.
std::optional<std::string> encode_by_userkey(std::string_view plain, std::string_view key,
                                             const CipherTable& table);

}  // namespace tessera
