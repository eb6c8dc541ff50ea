#pragma once

#include <optional>
#include <string>

#include "util/Result.h"

namespace tessera {

struct PixelImage;

// The size of an image in pixels.
struct ImageSize {
    int width = 0;
    int height = 0;

    constexpr bool operator==(const ImageSize&) const = default;
};

// Reading and writing pictures: decoding with the picture's own orientation (EXIF)
// applied, scaling, and encoding as JPEG.
class ImageCodec {
  public:
    virtual ~ImageCodec() = default;

    // The size of the picture in the file, as it is shown (a picture taken on its side
    // and marked so reports its turned size); no value when the file is no picture this
    // codec can read.
    virtual std::optional<ImageSize> imageSize(const std::string& path) = 0;

    // Decodes the picture, orientation applied, scales it to the size and writes it to
    // target as JPEG with the quality (0 lowest to 1 best). The target is replaced whole
    // or not at all.
    virtual Status writeScaledJpeg(const std::string& source, ImageSize size, double quality,
                                   const std::string& target) = 0;

    // Encodes the pixels as JPEG with the quality (0 lowest to 1 best; JPEG's own scale
    // starts at 1, which 0 gives) and writes them to target, replaced whole or not at all.
    virtual Status writeJpeg(const PixelImage& image, double quality,
                             const std::string& target) = 0;
};

}  // namespace tessera
