#pragma once

#include <optional>
#include <string>

#include "util/Geometry.h"

namespace tessera {

// The size in pixels of a PNG picture file, read from its header; no value when the
// file is missing or is not a PNG file. Pictures drawn "in their own size" (start
// images) need it, and the core does not decode images.
std::optional<Size> pngImageSize(const std::string& path);

}  // namespace tessera
