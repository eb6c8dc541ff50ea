#pragma once

#include "platform/ImageCodec.h"

namespace tessera::gtk {

// The picture codec on gdk-pixbuf: any format its loaders read, JPEG written.
class GdkPixbufImageCodec final : public ImageCodec {
  public:
    std::optional<ImageSize> imageSize(const std::string& path) override;
    Status writeScaledJpeg(const std::string& source, ImageSize size, double quality,
                           const std::string& target) override;
    Status writeJpeg(const PixelImage& image, double quality, const std::string& target) override;
};

}  // namespace tessera::gtk
