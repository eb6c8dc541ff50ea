#include "backends/gtk/GdkPixbufImageCodec.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cmath>

#include "platform/CaptureDevice.h"
#include "util/GLibPtr.h"

namespace tessera::gtk {

namespace {

// The picture as it is meant to be seen: the EXIF orientation turned into pixels.
Result<GRefPtr<GdkPixbuf>> loadOriented(const std::string& path) {
    GErrorOut error;
    GRefPtr<GdkPixbuf> loaded = adoptGRef(gdk_pixbuf_new_from_file(path.c_str(), error.out()));
    if (!loaded) {
        return Error{std::string("not a picture: ") + error.message()};
    }
    GRefPtr<GdkPixbuf> oriented = adoptGRef(gdk_pixbuf_apply_embedded_orientation(loaded.get()));
    return oriented ? oriented : loaded;
}

// Writes beside the target and moves the file in, so the target is never half written
// and an old file stays when writing fails. gdk-pixbuf's JPEG quality runs from 1 to 100:
// quality 0 is its lowest, 1.
Status saveJpeg(GdkPixbuf* picture, double quality, const std::string& target) {
    int percent = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0));
    std::string qualityText = std::to_string(std::max(1, percent));
    std::string partial = target + ".partial";
    GErrorOut error;
    if (!gdk_pixbuf_save(picture, partial.c_str(), "jpeg", error.out(), "quality",
                         qualityText.c_str(), nullptr)) {
        g_remove(partial.c_str());
        return Error{std::string("the picture cannot be written: ") + error.message()};
    }
    if (g_rename(partial.c_str(), target.c_str()) != 0) {
        g_remove(partial.c_str());
        return Error{"the picture cannot be moved into place"};
    }
    return Ok{};
}

}  // namespace

std::optional<ImageSize> GdkPixbufImageCodec::imageSize(const std::string& path) {
    // Reading the whole picture is the only way to learn its orientation reliably.
    auto picture = loadOriented(path);
    if (!picture) {
        return std::nullopt;
    }
    return ImageSize{gdk_pixbuf_get_width(picture->get()), gdk_pixbuf_get_height(picture->get())};
}

Status GdkPixbufImageCodec::writeScaledJpeg(const std::string& source, ImageSize size,
                                            double quality, const std::string& target) {
    if (size.width <= 0 || size.height <= 0) {
        return Error{"the target size is empty"};
    }
    auto picture = loadOriented(source);
    if (!picture) {
        return Error{picture.error()};
    }
    GRefPtr<GdkPixbuf> scaled = adoptGRef(
        gdk_pixbuf_scale_simple(picture->get(), size.width, size.height, GDK_INTERP_BILINEAR));
    if (!scaled) {
        return Error{"the picture cannot be scaled"};
    }
    // JPEG has no transparency: a picture with an alpha channel is laid on white first.
    if (gdk_pixbuf_get_has_alpha(scaled.get())) {
        GRefPtr<GdkPixbuf> flat = adoptGRef(gdk_pixbuf_composite_color_simple(
            scaled.get(), size.width, size.height, GDK_INTERP_NEAREST, 255, 8, 0xffffff, 0xffffff));
        if (flat) {
            scaled = flat;
        }
    }
    return saveJpeg(scaled.get(), quality, target);
}

Status GdkPixbufImageCodec::writeJpeg(const PixelImage& image, double quality,
                                      const std::string& target) {
    if (image.width <= 0 || image.height <= 0 || image.stride < image.width * 3 ||
        image.rgb.size() < static_cast<size_t>(image.stride) * (image.height - 1) +
                               static_cast<size_t>(image.width) * 3) {
        return Error{"the picture holds no pixels"};
    }
    GRefPtr<GdkPixbuf> picture = adoptGRef(
        gdk_pixbuf_new_from_data(image.rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, image.width,
                                 image.height, image.stride, nullptr, nullptr));
    return saveJpeg(picture.get(), quality, target);
}

}  // namespace tessera::gtk
