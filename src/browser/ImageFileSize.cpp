#include "browser/ImageFileSize.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace tessera {

namespace {

constexpr std::array<unsigned char, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                        '\r', '\n', 0x1A, '\n'};

uint32_t bigEndian32(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

}  // namespace

// The signature, then the first chunk, which must be IHDR: its length (4 bytes), its
// type (4 bytes), the width and the height (4 bytes each, big-endian).
std::optional<Size> pngImageSize(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::array<unsigned char, 24> header{};
    if (!file.read(reinterpret_cast<char*>(header.data()), header.size())) {
        return std::nullopt;
    }
    if (std::memcmp(header.data(), kPngSignature.data(), kPngSignature.size()) != 0 ||
        std::memcmp(header.data() + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    uint32_t width = bigEndian32(header.data() + 16);
    uint32_t height = bigEndian32(header.data() + 20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        return std::nullopt;
    }
    return Size{static_cast<double>(width), static_cast<double>(height)};
}

}  // namespace tessera
